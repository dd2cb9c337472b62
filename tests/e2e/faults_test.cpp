// The real ox-cli when things go wrong around it: the service breaking off
// an answer, sending far too much, never answering (with and without a
// time-out, and Ctrl-C), a listing of 10,000 gateways, two processes
// renewing the same login at once, and a configuration directory that is
// read-only or full.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using e2e::kWho;

class Faults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(std::vector<std::string>{"--deterministic"}); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
  }

  // Seeds count gateways gw-1 … gw-count in the demo account.
  void SeedGateways(int count) {
    nlohmann::json doc;
    doc["gateways"] = {{{"account", "acct-demo"}, {"name", "gw"}, {"count", count}, {"location", "us-south"}}};
    emu_->Seed(doc);
    emu_->ClearRequests();
  }

  testsupport::ProcessResult Run(const std::vector<std::string>& args, testsupport::ProcessOptions options = {}) {
    for (const auto& [k, v] : home_.env()) options.env.emplace(k, v);
    std::vector<std::string> argv = e2e::CliCommand();
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options);
  }

  // The requests that reached the service or the token service.
  size_t RequestsTo(const std::string& prefix) {
    size_t n = 0;
    for (const auto& r : emu_->Requests()) n += r.path.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
};

std::unique_ptr<e2e::Emulator> Faults::emu_;

std::string Describe(const testsupport::ProcessResult& r) {
  return "exit " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) + "\n--- out\n" + r.out +
         "\n--- err\n" + r.err;
}

// The names printed in the "Name" rows of the gateway tables.
std::multiset<std::string> NamesShown(const std::string& out) {
  std::multiset<std::string> names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Name ", 0) != 0) continue;
    std::istringstream words(line);
    std::string label, name;
    words >> label >> name;
    names.insert(name);
  }
  return names;
}

// --- Answers broken off ----------------------------------------------------

TEST_F(Faults, AnswerBrokenOffFailsClearlyAndPrintsNoTable) {
  SeedGateways(5);
  emu_->SetPageSize(2);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    nlohmann::json fault;
  };
  const Case cases[] = {
      {"first page cut mid-body", {"gateways"}, {{"path", "/v1/ostrel_gateways"}, {"kind", "cut"}, {"bytes", 60}}},
      {"second page cut mid-body",
       {"gateways"},
       {{"path", "/v1/ostrel_gateways"}, {"kind", "cut"}, {"bytes", 60}, {"skip", 1}}},
      {"second page cut, JSON output",
       {"gateways", "--output", "json"},
       {{"path", "/v1/ostrel_gateways"}, {"kind", "cut"}, {"skip", 1}}},
      {"one gateway cut mid-body",
       {"gateway", "a0000000-0000-4000-8000-000000000001"},
       {{"path", "/v1/ostrel_gateways/"}, {"kind", "cut"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emu_->QueueFault(c.fault);
    const auto r = Run(c.args);
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << Describe(r);
    EXPECT_THAT(r.out, HasSubstr("FAILED\n")) << Describe(r);
    // The transport's own words: libcurl's "transfer closed with N bytes
    // remaining to read", or its empty reply.
    EXPECT_THAT(r.out, testing::AnyOf(HasSubstr("bytes remaining to read"), HasSubstr("Empty reply from server")))
        << Describe(r);
    EXPECT_THAT(r.out, Not(HasSubstr("OK\n"))) << Describe(r);
    EXPECT_THAT(r.out, Not(HasSubstr("gw-1"))) << "no partial listing\n" << Describe(r);
    EXPECT_THAT(r.out, Not(HasSubstr("\"id\""))) << "no partial JSON\n" << Describe(r);
  }
}

// A read whose connection closes before any answer is sent again (by the
// transport once on a kept-alive connection, and by the client up to three
// attempts); one that never gets an answer fails, one dropped once is whole.
TEST_F(Faults, AReadDroppedWithoutAByteIsSentAgainAndFailsOnlyWhenNeverAnswered) {
  SeedGateways(5);
  emu_->SetPageSize(2);
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "drop"}, {"skip", 2}, {"count", 0}});
  const auto never = Run({"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(never.exit_status, 1) << Describe(never);
  EXPECT_THAT(never.out, HasSubstr("Empty reply from server")) << Describe(never);
  EXPECT_THAT(never.out, Not(HasSubstr("gw-1"))) << "no partial listing\n" << Describe(never);

  emu_->ClearRequests();
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "drop"}, {"skip", 2}});
  const auto r = Run({"gateways"});
  EXPECT_EQ(r.exit_status, 0) << Describe(r);
  EXPECT_EQ(NamesShown(r.out), (std::multiset<std::string>{"gw-1", "gw-2", "gw-3", "gw-4", "gw-5"}));
  EXPECT_EQ(RequestsTo("/v1/ostrel_gateways"), 4u) << "three pages, the third twice";
}

// --- An answer far too large -------------------------------------------------

TEST_F(Faults, FiftyMegabyteAnswerIsRefusedWithBoundedMemory) {
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "large"}, {"size", 50 * 1000 * 1000}});
  const auto r = Run({"gateways"});
  std::printf("[ measured ] 50 MB answer: peak RSS %ld KiB, %.2f s\n", r.max_rss_kib, r.wall.count());
  EXPECT_EQ(r.exit_status, 1) << Describe(r);
  // The announced Content-Length is over the client's bound, so libcurl
  // refuses the answer before reading its body.
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho + "FAILED\nGET \"" + emu_->base_url() +
                       "/v1/ostrel_gateways?limit=0&version=2020-03-31\": Maximum file size exceeded\n\n")
      << Describe(r);
  EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
  EXPECT_THAT(r.out, Not(HasSubstr("No gateways were found.")));
  if (!testsupport::kAddressSanitizer) {
    EXPECT_LE(r.max_rss_kib, 40 * 1024);
  }
}

// --- A server that accepts and never answers -----------------------------------

TEST_F(Faults, NeverAnsweringServerEndsAtTheConfiguredTimeout) {
  struct Case {
    const char* what;
    int host_timeout;                             // "HTTPTimeout" in the host file
    std::map<std::string, std::optional<std::string>> env;
  };
  const Case cases[] = {
      {"host file HTTPTimeout 1", 1, {}},
      {"SKYLOOM_HTTP_TIMEOUT 1 over no setting", 0, {{"SKYLOOM_HTTP_TIMEOUT", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto config = home_.ReadHostConfig();
    config["HTTPTimeout"] = c.host_timeout;
    home_.WriteHostConfig(config);
    emu_->QueueFault({{"path", "/v1/"}, {"kind", "stall"}});
    testsupport::ProcessOptions options;
    options.env = c.env;
    options.timeout = std::chrono::seconds(15);
    const auto r = Run({"gateways"}, options);
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << Describe(r);
    EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho +
                         "FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n\n");
    EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
    EXPECT_GE(r.wall.count(), 0.9);
    EXPECT_LT(r.wall.count(), 4.0);
  }
}

TEST_F(Faults, NeverAnsweringServerWithoutATimeoutWaitsUntilCtrlCEndsIt) {
  const std::string before = e2e::ReadText(home_.ConfigFile().string());
  struct Case {
    const char* what;
    nlohmann::json fault;
    bool renewal;
  };
  const Case cases[] = {
      {"service call stalled", {{"path", "/v1/"}, {"kind", "stall"}}, false},
      {"token renewal stalled", {{"path", "/identity/"}, {"kind", "stall"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.renewal) emu_->ExpireTokens();
    emu_->QueueFault(c.fault);
    const auto start = std::chrono::steady_clock::now();
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::seconds(15);
    options.send_signal_when = [&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(3); };
    // Once the token request is out, the service may rotate the refresh
    // token at any moment, so Ctrl-C waits for the request to end (here:
    // the stalled request let go 2 s after the signal; without that, at the
    // renewal's own bound).
    std::thread release;
    if (c.renewal) {
      release = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        emu_->ClearFaults();
      });
    }
    const auto r = Run({"gateways"}, options);
    if (release.joinable()) release.join();
    emu_->ClearFaults();
    // No time-out configured ("HTTPTimeout" 0, the default): still waiting
    // after 3 s.
    ASSERT_TRUE(r.signal_to_exit) << "ended before Ctrl-C\n" << Describe(r);
    if (c.renewal) {
      EXPECT_GT(r.signal_to_exit->count(), 1.5) << Describe(r);
      EXPECT_LT(r.signal_to_exit->count(), 4.0) << Describe(r);
    } else {
      // Ctrl-C ends it at once.
      EXPECT_LT(r.signal_to_exit->count(), 1.0) << Describe(r);
    }
    // The default way: killed by SIGINT (the shell shows status 130), after
    // the announcement and nothing else.
    EXPECT_EQ(r.signal, SIGINT) << Describe(r);
    EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(e2e::ReadText(home_.ConfigFile().string()), before) << "the host file is untouched";
  }
}

// --- 10,000 gateways over 200 pages ------------------------------------------------

TEST_F(Faults, TenThousandGatewaysOverTwoHundredPagesInBoundedMemoryAndTime) {
  // Each listing printed every gateway once; its peak RSS and wall time.
  struct Listing {
    long rss_kib = 0;
    double seconds = 0;
  };
  auto list = [&](int count) {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    SeedGateways(count);
    // The faster of two runs: the machine may be busy with other work.
    auto r = Run({"gateways"});
    emu_->ClearRequests();
    const auto again = Run({"gateways"});
    const double seconds = std::min(r.wall.count(), again.wall.count());
    const long rss_kib = std::max(r.max_rss_kib, again.max_rss_kib);
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(r.exit_status, 0) << Describe(r).substr(0, 4000);
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, StartsWith(std::string("Listing gateways ") + kWho + "OK\n"));
    const auto names = NamesShown(r.out);
    EXPECT_EQ(names.size(), static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
      if (names.count("gw-" + std::to_string(i)) != 1) {
        ADD_FAILURE() << "gw-" << i << " shown " << names.count("gw-" + std::to_string(i)) << " times";
        break;
      }
    }
    EXPECT_EQ(RequestsTo("/v1/ostrel_gateways"), static_cast<size_t>(count / 50)) << "pages of 50";
    std::printf("[ measured ] %d gateways: peak RSS %ld KiB, %.3f s\n", count, rss_kib, seconds);
    return Listing{rss_kib, seconds};
  };
  const Listing small = list(1000);
  const Listing large = list(10000);
  if (e2e::EmulatedCli()) {
    // Under qemu-user the emulator's own memory is counted, some 30 MiB:
    // what the larger listing adds is bounded instead.
    EXPECT_LE(large.rss_kib - small.rss_kib, 20 * 1024) << "peak RSS added by 9,000 more gateways";
  } else if (!testsupport::kAddressSanitizer) {
    EXPECT_LE(large.rss_kib, 40 * 1024) << "peak RSS of the 10,000-gateway listing";
  }
  EXPECT_LE(large.seconds, 12 * small.seconds) << "10,000 gateways against 1,000";
}

// --- Two processes renewing the same login ------------------------------------

TEST_F(Faults, TwoProcessesRenewingAtOnceLeaveAWorkingTokenPair) {
  struct Case {
    const char* what;
    int delay_ms;  // the first renewal held back while the second wants to renew too
  };
  const Case cases[] = {{"first renewal held back", 700}, {"both as they come", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    SeedGateways(2);
    const auto before = home_.ReadHostConfig();
    emu_->ExpireTokens();
    if (c.delay_ms > 0) {
      emu_->QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", c.delay_ms}});
    }
    testsupport::ProcessResult results[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) runs[i] = std::thread([&, i] { results[i] = Run({"gateways"}); });
    for (auto& t : runs) t.join();
    for (const auto& r : results) {
      // What each prints: the listing, as if nothing had happened.
      EXPECT_EQ(r.exit_status, 0) << Describe(r);
      EXPECT_EQ(r.err, "") << Describe(r);
      EXPECT_THAT(r.out, StartsWith(std::string("Listing gateways ") + kWho + "OK\n")) << Describe(r);
      EXPECT_EQ(NamesShown(r.out), (std::multiset<std::string>{"gw-1", "gw-2"})) << Describe(r);
    }
    // Renewals wait for each other: the second run takes the tokens the
    // first has saved, or finds them before it needs to renew.
    EXPECT_EQ(RequestsTo("/identity/token"), 1u);

    const auto after = home_.ReadHostConfig();
    ASSERT_TRUE(after.is_object()) << e2e::ReadText(home_.ConfigFile().string());
    EXPECT_NE(after["IAMToken"], before["IAMToken"]);
    EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
    // A third run works without a new login: first on the saved access
    // token, then, once that has expired, on the saved refresh token.
    emu_->ClearRequests();
    auto third = Run({"gateways"});
    EXPECT_EQ(third.exit_status, 0) << Describe(third);
    EXPECT_EQ(RequestsTo("/identity/token"), 0u);
    emu_->ExpireTokens();
    third = Run({"gateways"});
    EXPECT_EQ(third.exit_status, 0) << Describe(third);
    EXPECT_EQ(RequestsTo("/identity/token"), 1u);
  }
}

// --- Configuration directory read-only or full ----------------------------------

TEST_F(Faults, ReadOnlyConfigurationDirectory) {
  SeedGateways(1);
  const uid_t nobody = 65534;
  const bool root = ::geteuid() == 0;
  fs::permissions(home_.ConfigFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(home_.dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  testsupport::ProcessOptions options;
  if (root) options.uid = nobody;  // root would write through the permissions
  const std::string before = e2e::ReadText(home_.ConfigFile().string());

  // A valid token: nothing needs writing, the command works.
  auto r = Run({"gateways"}, options);
  EXPECT_EQ(r.exit_status, 0) << Describe(r);
  EXPECT_EQ(NamesShown(r.out), (std::multiset<std::string>{"gw"}));

  // An expired one: the renewal could not be saved, so it is not even
  // tried (the lock file beside the host file cannot be made); the stored
  // refresh token stays unspent.
  emu_->ExpireTokens();
  r = Run({"gateways"}, options);
  EXPECT_EQ(r.exit_status, 1) << Describe(r);
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho);
  EXPECT_EQ(r.err, "configuration error: open " + home_.ConfigFile().string() + ".lock: permission denied\n");
  EXPECT_EQ(RequestsTo("/identity/token"), 0u);
  EXPECT_EQ(e2e::ReadText(home_.ConfigFile().string()), before) << "the host file is untouched";
  fs::permissions(home_.dir(), fs::perms::owner_all);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home_.dir())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"config.json"});
}

TEST_F(Faults, FullDiskDuringTheTokenSaveKeepsTheHostFileIntact) {
  SeedGateways(1);
  const std::string before = e2e::ReadText(home_.ConfigFile().string());
  emu_->ExpireTokens();
  testsupport::ProcessOptions options;
  options.file_size_limit = 64;  // every write past 64 bytes fails with EFBIG
  const auto r = Run({"gateways"}, options);
  EXPECT_EQ(r.exit_status, 1) << Describe(r);
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho);
  EXPECT_EQ(r.err, "configuration error: write " + home_.ConfigFile().string() + ": file too large\n");
  // The room for the new file is reserved before the token request: the
  // stored refresh token is not spent.
  EXPECT_EQ(RequestsTo("/identity/token"), 0u);
  EXPECT_EQ(e2e::ReadText(home_.ConfigFile().string()), before) << "the host file is untouched";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home_.dir())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"config.json", "config.json.lock"})) << "no temporary file left behind";
}

}  // namespace
