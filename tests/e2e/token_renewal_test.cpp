// Token renewal by the real ox-cli under pressure: token answers that must
// not be stored, the host changing the file while a renewal is out, a token
// service that never answers, many runs renewing the same login at once,
// and Ctrl-C or SIGTERM at any moment of a renewal.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace token_renewal_e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// An unopened or missing file yields an empty string here, not an error, so a comparison of two
// results says something only when the file existed at the first reading. Binary mode keeps line
// ends as they are on disk.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Used as the message of failed expectations, so that a failure shows both streams and tells an
// exit code from an end by signal or time-out.
std::string Describe(const testsupport::ProcessResult& r) {
  return "exit " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) +
         (r.timed_out ? " (timed out)" : "") + "\n--- out\n" + r.out + "\n--- err\n" + r.err;
}

// The emulator is shared by the whole suite, while home_ is made anew for each test by the
// fixture. The tests mostly follow one pattern: expire the tokens, queue a fault on the token
// path, run ox-cli, then look at the host file and at the emulator's request log.
class TokenRenewal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    // Cleared last, so that TokenRequests counts from zero whatever LoginAt sent.
    emu_->ClearRequests();
  }

  // The environment comes from home_, which ties a run to this test's host file. The time limit is
  // a backstop against a hanging child; tests about duration measure it themselves.
  testsupport::ProcessOptions Options(milliseconds timeout = seconds(20)) {
    testsupport::ProcessOptions options;
    options.env = home_.env();
    options.timeout = timeout;
    return options;
  }

  testsupport::ProcessResult Run(const std::vector<std::string>& args, const testsupport::ProcessOptions& options) {
    std::vector<std::string> argv = e2e::CliCommand();
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options);
  }
  testsupport::ProcessResult Run(const std::vector<std::string>& args) { return Run(args, Options()); }

  // Counts from the last time the log was cleared, so a test that needs an exact number calls
  // ClearRequests before the run it measures.
  size_t TokenRequests() const {
    size_t n = 0;
    for (const auto& r : emu_->Requests()) n += r.path == "/identity/token" ? 1 : 0;
    return n;
  }

  // Waits until the token service has received a request.
  bool WaitForTokenRequest(milliseconds limit) const {
    // The log is polled every 10 ms. A token request logged earlier makes this return true at
    // once, so callers clear the log before they start the run they wait for.
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (TokenRequests() > 0) return true;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  // The stored login still works: with its access token expired, a run
  // renews it from the stored refresh token and succeeds.
  void ExpectLoginStillWorks() {
    // Faults go first: one still queued for the token path would hit the renewal that is being
    // checked. The run may also rewrite the stored tokens, so compare file contents before calling
    // this.
    emu_->ClearFaults();
    emu_->ExpireTokens();
    const auto r = Run({"locations"});
    EXPECT_EQ(r.exit_status, 0) << Describe(r);
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
};

std::unique_ptr<e2e::Emulator> TokenRenewal::emu_;

// --- Answers that must not be stored -------------------------------------------

TEST_F(TokenRenewal, UnsoundTokenAnswersFailAndLeaveTheHostFileByteForByte) {
  struct Case {
    const char* what;
    nlohmann::json fault;
    // Null when the wording is left open; then just the fixed beginning of the message is checked.
    const char* reason;  // after "Unable to refresh auth token: "
  };
  // The status is 200 in these answers, so the run has to fail on the content of the body, not on
  // an HTTP error.
  auto answer = [](const std::string& text) {
    return nlohmann::json{{"path", "/identity/token"}, {"status", 200}, {"body", "text"}, {"text", text}};
  };
  // The two oversized tokens are (64 << 10) + 1 = 65537 characters, one more than 64 KiB, and so
  // test the limit at its edge. The last answer is 50 << 20 = 52428800 bytes.
  const Case cases[] = {
      {"empty object", answer("{}"), "the token service's answer has no access token"},
      {"no token type", answer(R"({"access_token":"a.b.c","refresh_token":"r1"})"),
       "the token service's answer has no token type"},
      {"CR LF in the access token",
       answer(R"({"access_token":"a.b.c\r\nX-Evil: 1","token_type":"Bearer","refresh_token":"r1"})"),
       "the token service's answer has a control character in its access token"},
      {"access token over 64 KiB",
       answer(R"({"access_token":")" + std::string((64 << 10) + 1, 'a') +
              R"(","token_type":"Bearer","refresh_token":"r1"})"),
       "the access token of the token service's answer is larger than 64 KiB"},
      {"refresh token over 64 KiB",
       answer(R"({"access_token":"a.b.c","token_type":"Bearer","refresh_token":")" +
              std::string((64 << 10) + 1, 'r') + R"("})"),
       "the refresh token of the token service's answer is larger than 64 KiB"},
      {"50 MiB answer",
       {{"path", "/identity/token"}, {"kind", "large"}, {"size", 50 << 20}},
       nullptr},
  };
  // Taken once for the whole table: a case that changed the file would also fail the comparison in
  // the cases after it.
  const std::string before = Bytes(home_.ConfigFile());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in each round, because the queued fault sits on the token path and is met when the
    // run has to renew.
    emu_->ExpireTokens();
    emu_->QueueFault(c.fault);
    const auto start = Clock::now();
    const auto r = Run({"locations"});
    const auto took = Clock::now() - start;
    EXPECT_EQ(r.exit_status, 1) << Describe(r);
    const std::string failed = std::string("Authentication failed. Unable to refresh auth token: ") +
                               (c.reason ? c.reason : "");
    EXPECT_NE(r.out.find("FAILED\n"), std::string::npos) << Describe(r);
    EXPECT_NE(r.out.find(failed), std::string::npos) << Describe(r);
    // Compares raw bytes, not parsed JSON, so even a rewrite with equal values but another layout
    // fails.
    EXPECT_EQ(Bytes(home_.ConfigFile()), before);
    EXPECT_LT(took, seconds(5)) << "the answer is not read past the cap";
  }
  // The stored refresh token was never spent: it still renews.
  ExpectLoginStillWorks();
}

// OAuth 2.0: a token service may answer a new access token without a new
// refresh token; the stored one stays valid and is kept.
TEST_F(TokenRenewal, AnswerWithoutARefreshTokenKeepsTheStoredOne) {
  // Switches the emulator to answers without a new refresh token, the situation under test; hence
  // the hard stop if the setting is refused.
  const auto set = emu_->Call("POST", "/_emulator/config", R"({"rotate_refresh_tokens": false})");
  ASSERT_EQ(set.status, 200) << set.body;
  const auto before = home_.ReadHostConfig();
  // The whole form body expected from a renewal, in this field order and with the refresh token
  // inserted just as stored.
  const std::string renewal = "grant_type=refresh_token&refresh_token=" +
                              before["IAMRefreshToken"].get<std::string>() + "&response_type=cloud_iam";
  std::string last_token = before["IAMToken"];
  // The second round starts from the file that the first renewal wrote, which shows that the kept
  // refresh token survived the rewrite and can be used again.
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE("renewal " + std::to_string(i));
    emu_->ExpireTokens();
    emu_->ClearRequests();
    const auto r = Run({"locations"});
    EXPECT_EQ(r.exit_status, 0) << Describe(r);
    EXPECT_NE(r.out.find("OK\n"), std::string::npos) << Describe(r);
    std::vector<std::string> bodies;
    for (const auto& req : emu_->Requests()) {
      if (req.path == "/identity/token") bodies.push_back(req.body);
    }
    // Comparing the whole list checks two things at once: there was exactly one token request, and
    // its body was the expected one.
    EXPECT_EQ(bodies, std::vector<std::string>{renewal}) << "the same refresh token each time";
    const auto after = home_.ReadHostConfig();
    EXPECT_EQ(after["IAMRefreshToken"], before["IAMRefreshToken"]);
    EXPECT_NE(after["IAMToken"], last_token) << "the new access token is saved";
    last_token = after["IAMToken"];
    // The saved access token serves the next run without a renewal.
    emu_->ClearRequests();
    // The tokens are not expired before this run, so zero token requests means that it could use
    // the access token saved by the run before.
    EXPECT_EQ(Run({"locations"}).exit_status, 0);
    EXPECT_EQ(TokenRequests(), 0u);
  }
}

// --- The host writes the file while a renewal is out ----------------------------

#ifdef OX_HOST_PATH

TEST_F(TokenRenewal, LogoutOrLocaleChangeDuringARenewalIsKept) {
  struct Case {
    const char* what;
    std::vector<std::string> host_args;
  };
  const Case cases[] = {{"logout", {"logout"}}, {"locale change", {"config", "--locale", "fr_FR"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh login per round, since the logout case leaves the home without a session.
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    const auto before = home_.ReadHostConfig();
    emu_->ClearRequests();
    emu_->ExpireTokens();
    // Holding the token answer back for 1000 ms opens the window in which the host program is to
    // write the file: after the request went out, before the renewed tokens can be stored.
    emu_->QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 1000}});

    // Written by the thread below and read after the join, so it needs no lock.
    testsupport::ProcessResult run;
    std::thread renewing([&] { run = Run({"locations"}); });
    const bool asked = WaitForTokenRequest(seconds(10));
    testsupport::ProcessResult host;
    if (asked) {
      std::vector<std::string> argv{OX_HOST_PATH};
      argv.insert(argv.end(), c.host_args.begin(), c.host_args.end());
      host = testsupport::RunProcess(argv, Options());
    }
    // The join comes before the assertions: a failing ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the whole test program.
    renewing.join();
    ASSERT_TRUE(asked) << Describe(run);
    ASSERT_EQ(host.exit_status, 0) << Describe(host);
    // The run itself goes on with the renewed token.
    EXPECT_EQ(run.exit_status, 0) << Describe(run);
    EXPECT_NE(run.out.find("OK\n"), std::string::npos) << Describe(run);

    const auto after = home_.ReadHostConfig();
    ASSERT_TRUE(after.is_object()) << Bytes(home_.ConfigFile());
    // The renewing run holds valid new tokens when it finishes, yet it must not put them into a
    // file that was logged out meanwhile.
    if (c.host_args[0] == "logout") {
      EXPECT_EQ(after["IAMToken"], "");
      EXPECT_EQ(after["IAMRefreshToken"], "");
      EXPECT_EQ(after["Account"]["Name"], "") << "the account does not come back";
      const auto later = Run({"locations"});
      EXPECT_EQ(later.exit_status, 1) << "still logged out\n" << Describe(later);
      EXPECT_NE((later.out + later.err).find("Not logged in"), std::string::npos) << Describe(later);
    } else {
      // Both writers' changes have to be present: the locale from the host and the tokens from the
      // run. Writing back the copy read before the renewal would lose the locale.
      EXPECT_EQ(after["Locale"], "fr_FR");
      EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]) << "the renewed tokens are saved";
      EXPECT_NE(after["IAMToken"], before["IAMToken"]);
      ExpectLoginStillWorks();
    }
  }
}

#endif  // OX_HOST_PATH

// --- A token service that never answers ----------------------------------------

TEST_F(TokenRenewal, StalledTokenServiceEndsWithTheServiceTimeOut) {
  struct Case {
    const char* what;
    std::optional<std::string> env_timeout;  // SKYLOOM_HTTP_TIMEOUT
    int file_timeout;                        // "HTTPTimeout" of the host file
  };
  const Case cases[] = {{"SKYLOOM_HTTP_TIMEOUT=2", "2", 0}, {"HTTPTimeout 2 in the host file", std::nullopt, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file_timeout > 0) {
      auto config = home_.ReadHostConfig();
      config["HTTPTimeout"] = c.file_timeout;
      home_.WriteHostConfig(config);
    }
    // Read after the time-out has been written to the file, so that this edit does not count as a
    // change made by the run.
    const std::string before = Bytes(home_.ConfigFile());
    emu_->ExpireTokens();
    emu_->QueueFault({{"path", "/identity/token"}, {"kind", "stall"}});
    auto options = Options(seconds(15));
    // In the second case this is nullopt, which removes the variable from the child's environment
    // and leaves the value in the file to decide.
    options.env["SKYLOOM_HTTP_TIMEOUT"] = c.env_timeout;
    const auto start = Clock::now();
    const auto r = Run({"locations"}, options);
    const auto took = Clock::now() - start;
    emu_->ClearFaults();
    // The harness would kill the child after 15 s; this makes sure that ox-cli gave up by itself.
    EXPECT_FALSE(r.timed_out) << Describe(r);
    EXPECT_EQ(r.exit_status, 1) << Describe(r);
    EXPECT_NE(r.out.find("Authentication failed. Unable to refresh auth token: "), std::string::npos) << Describe(r);
    // The lower bound, 2 s less 100 ms of tolerance, shows that the configured time was really
    // waited out and that the run did not fail early for another reason.
    EXPECT_GE(took, milliseconds(1900));
    EXPECT_LT(took, seconds(6));
    EXPECT_EQ(Bytes(home_.ConfigFile()), before);
  }
  ExpectLoginStillWorks();
}

// --- Many runs renewing the same login at once -----------------------------------

TEST_F(TokenRenewal, ConcurrentRunsAllSucceedWithOneTokenRequest) {
  for (const int runs : {4, 20, 50}) {
    SCOPED_TRACE(std::to_string(runs) + " runs");
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    const auto before = home_.ReadHostConfig();
    emu_->ClearRequests();
    emu_->ExpireTokens();
    emu_->QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 1000}, {"count", 0}});

    // Sized before the threads start: each thread writes its own element and the vector is not
    // reallocated, so no lock is needed.
    std::vector<testsupport::ProcessResult> results(runs);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    // The index is captured by value because the loop variable changes while the threads run.
    for (int i = 0; i < runs; ++i) threads.emplace_back([&, i] { results[i] = Run({"locations"}); });
    for (auto& t : threads) t.join();
    const auto took = Clock::now() - start;
    emu_->ClearFaults();

    for (const auto& r : results) {
      EXPECT_EQ(r.exit_status, 0) << Describe(r);
      EXPECT_EQ(r.err, "") << Describe(r);
    }
    EXPECT_EQ(TokenRequests(), 1u) << "one run renewed, the others took its tokens";
    // Renewing one after another behind the 1 s delay would take about 20 s for 20 runs and 50 s
    // for 50. Four runs would still fit, which is why the request count is checked as well.
    EXPECT_LT(took, seconds(10));
    std::printf("[ measured ] %d runs renewing at once behind a 1 s token service: %.2f s\n", runs,
                std::chrono::duration<double>(took).count());
    const auto after = home_.ReadHostConfig();
    EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
    ExpectLoginStillWorks();
  }
}

// --- Ctrl-C or SIGTERM at any moment of a renewal ----------------------------------

TEST_F(TokenRenewal, EndingSignalsAtAnyMomentNeverLoseTheSession) {
  // The seed is part of the trace message, so the delays of a failed series can be drawn again;
  // where the signal lands still depends on the machine's timing.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // The token answer is delayed by 100 ms, so delays from 0 to 250 ms can fall before the request,
  // while it is out, or after the answer while the file is written.
  std::uniform_int_distribution<int> moment_ms(0, 250);
  for (int i = 0; i < 100; ++i) {
    // Even rounds send SIGINT and odd ones SIGTERM, 50 of each.
    const int signal_number = i % 2 == 0 ? SIGINT : SIGTERM;
    const int moment = moment_ms(random);
    SCOPED_TRACE("round " + std::to_string(i) + ", seed " + std::to_string(seed) + ": signal " +
                 std::to_string(signal_number) + " after " + std::to_string(moment) + " ms");
    emu_->ExpireTokens();
    emu_->QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 100}});
    testsupport::ProcessOptions options = Options();
    testsupport::BackgroundProcess run({e2e::CliProgram(), "locations"}, options);
    ASSERT_TRUE(run.started());
    std::this_thread::sleep_for(milliseconds(moment));
    int by_signal = 0;
    // How the run ended is left open, as the signal may come too early or too late to matter. Stop
    // returns after the child has ended, so the file read below is no longer being written by it.
    run.Stop(signal_number, seconds(10), &by_signal);
    // A run stopped before it reached the token service leaves its delay in the queue, where it
    // would slow the check run below.
    emu_->ClearFaults();
    const auto config = home_.ReadHostConfig();
    // Assertions that stop the test, because there is no new login between rounds: the next round
    // builds on the session this one leaves behind.
    ASSERT_TRUE(config.is_object()) << Bytes(home_.ConfigFile());
    ASSERT_NE(config["IAMRefreshToken"], "");
    // The stored refresh token must be the live one.
    emu_->ExpireTokens();
    // A successful renewal is the proof: had the interrupted run spent the old refresh token
    // without saving its successor, this run could not renew.
    const auto check = Run({"locations"});
    ASSERT_EQ(check.exit_status, 0) << "session lost\n" << Describe(check);
  }
}

}  // namespace token_renewal_e2e
