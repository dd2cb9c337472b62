// A renewal spends the stored refresh token only when its answer can be
// saved: on a full disk or in a folder the user cannot write, the real
// ox-cli fails before the token request, keeps the host file byte for byte
// and renews with the same refresh token once the save can succeed. A save
// that still fails after the exchange says that a new login is needed and
// leaves nothing behind, and what a killed renewal left is removed by the
// next. A host file that another login replaced meanwhile is neither
// adopted nor overwritten.
//
// The suite runs as root here: the full disk is a small tmpfs this test
// mounts, and the unwritable folder is tried by a run as the user nobody.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace renewal_save_e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uid_t kNobody = 65534;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Describe(const testsupport::ProcessResult& r) {
  return "exit " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) + "\n--- out\n" + r.out +
         "\n--- err\n" + r.err;
}

// A tmpfs of a few pages mounted over a directory for one test.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& dir) : dir_(dir) {
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Writes a file until the disk is full; true when it ended on ENOSPC.
  static bool Fill(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'f');
    int err = 0;
    for (;;) {
      if (::write(fd, block.data(), block.size()) < 0) {
        err = errno;
        break;
      }
    }
    // Less than a block may still be free: take that too.
    while (::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return err == ENOSPC;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string error_;
};

class RenewalSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override { emu_->Reset(); }

  testsupport::ProcessResult Run(e2e::OxHome& home, const std::vector<std::string>& args,
                          std::optional<uid_t> uid = std::nullopt) {
    testsupport::ProcessOptions options;
    for (const auto& [k, v] : home.env()) options.env.emplace(k, v);
    options.timeout = seconds(20);
    options.uid = uid;
    std::vector<std::string> argv = e2e::CliCommand();
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options);
  }

  // The bodies of the renewals the token service received (logins left out).
  std::vector<std::string> TokenRequests() {
    std::vector<std::string> bodies;
    for (const auto& r : emu_->Requests()) {
      if (r.path == "/identity/token" && r.body.rfind("grant_type=refresh_token&", 0) == 0) bodies.push_back(r.body);
    }
    return bodies;
  }

  static std::string RefreshBody(const std::string& refresh_token) {
    return "grant_type=refresh_token&refresh_token=" + refresh_token + "&response_type=cloud_iam";
  }

  // Waits until a request whose path starts with prefix has arrived.
  bool WaitForRequest(const std::string& prefix, milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& r : emu_->Requests()) {
        if (r.path.rfind(prefix, 0) == 0) return true;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  static std::unique_ptr<e2e::Emulator> emu_;
};

std::unique_ptr<e2e::Emulator> RenewalSave::emu_;

// ---- The save cannot be made: nothing is sent ----------------------------

TEST_F(RenewalSave, FullDiskFailsBeforeTheTokenRequestAndRenewsOnceThereIsRoom) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  e2e::OxHome home;
  const SmallDisk disk(home.dir());
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.error();
  home.LoginAt(*emu_, "demo-key");
  const std::string before = Bytes(home.ConfigFile());
  const std::string refresh = home.ReadHostConfig()["IAMRefreshToken"];
  const fs::path filler = home.dir() / "filler";
  ASSERT_TRUE(SmallDisk::Fill(filler));
  emu_->ExpireTokens();
  emu_->ClearRequests();

  const auto full = Run(home, {"gateways"});
  EXPECT_EQ(full.exit_status, 1) << Describe(full);
  EXPECT_EQ(full.out, std::string("Listing gateways ") + e2e::kWho);
  EXPECT_EQ(full.err, "configuration error: write " + home.ConfigFile().string() + ": no space left on device\n");
  EXPECT_TRUE(TokenRequests().empty()) << "the refresh token is not spent";
  EXPECT_EQ(Bytes(home.ConfigFile()), before);
  EXPECT_EQ(Names(home.dir()), (std::vector<std::string>{"config.json", "config.json.lock", "filler"}));

  fs::remove(filler);
  emu_->ClearRequests();
  const auto freed = Run(home, {"gateways"});
  EXPECT_EQ(freed.exit_status, 0) << Describe(freed);
  EXPECT_EQ(TokenRequests(), std::vector<std::string>{RefreshBody(refresh)});
  const auto after = home.ReadHostConfig();
  ASSERT_TRUE(after.is_object()) << Bytes(home.ConfigFile());
  EXPECT_NE(after["IAMRefreshToken"], refresh) << "the renewed tokens are saved";
  EXPECT_EQ(Names(home.dir()), (std::vector<std::string>{"config.json", "config.json.lock"}));
}

// The folder (and everything in it) belongs to the user, the lock file is
// there and can be locked, but the folder is read-only (0500): the lock is
// no warning, the new file is.
TEST_F(RenewalSave, ReadOnlyFolderWithItsLockFileFailsBeforeTheTokenRequest) {
  if (::geteuid() != 0) GTEST_SKIP() << "a run as another user needs root";
  e2e::OxHome home;
  home.LoginAt(*emu_, "demo-key");
  const fs::path dir = home.dir();
  { std::ofstream(dir / "config.json.lock") << ""; }
  for (const auto& p : {dir, dir / "config.json", dir / "config.json.lock"}) {
    ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod((dir / "config.json").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir / "config.json.lock").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  const std::string before = Bytes(home.ConfigFile());
  const std::string refresh = home.ReadHostConfig()["IAMRefreshToken"];
  emu_->ExpireTokens();
  emu_->ClearRequests();

  const auto refused = Run(home, {"gateways"}, kNobody);
  EXPECT_EQ(refused.exit_status, 1) << Describe(refused);
  EXPECT_EQ(refused.out, std::string("Listing gateways ") + e2e::kWho);
  EXPECT_EQ(refused.err, "configuration error: write " + home.ConfigFile().string() + ": permission denied\n");
  EXPECT_TRUE(TokenRequests().empty()) << "the refresh token is not spent";
  EXPECT_EQ(Bytes(home.ConfigFile()), before);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"config.json", "config.json.lock"}));

  ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
  emu_->ClearRequests();
  const auto writable = Run(home, {"gateways"}, kNobody);
  EXPECT_EQ(writable.exit_status, 0) << Describe(writable);
  EXPECT_EQ(TokenRequests(), std::vector<std::string>{RefreshBody(refresh)});
  EXPECT_NE(home.ReadHostConfig()["IAMRefreshToken"], refresh);
  struct stat st {};
  ASSERT_EQ(::stat(home.ConfigFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody) << "the file stays the user's";
}

// ---- The save fails after the exchange -----------------------------------

TEST_F(RenewalSave, ASaveThatFailsAfterTheExchangeSaysANewLoginIsNeeded) {
  e2e::OxHome home;
  home.LoginAt(*emu_, "demo-key");
  emu_->ExpireTokens();
  emu_->ClearRequests();
  emu_->QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 800}});
  testsupport::ProcessResult run;
  std::thread renewing([&] { run = Run(home, {"gateways"}); });
  const bool asked = WaitForRequest("/identity/token", seconds(10));
  if (asked) {
    // In the host file's place, something the save can neither read nor
    // replace.
    fs::remove(home.ConfigFile());
    fs::create_directories(home.ConfigFile() / "x");
  }
  renewing.join();
  ASSERT_TRUE(asked) << Describe(run);
  EXPECT_EQ(run.exit_status, 1) << Describe(run);
  EXPECT_EQ(run.err, "configuration error: the session could not be saved and a new login is needed: read " +
                         home.ConfigFile().string() + ": not a regular file\n");
  EXPECT_EQ(Names(home.dir()), (std::vector<std::string>{"config.json", "config.json.lock"}))
      << "no temporary file is left";
  EXPECT_TRUE(fs::is_directory(home.ConfigFile() / "x"));
}

// ---- A run killed with its token request out -------------------------------

// SIGKILL cannot be held: a run killed while its token request is out
// leaves its prepared file behind. The next renewal removes it.
TEST_F(RenewalSave, WhatAKilledRenewalLeftIsRemovedByTheNext) {
  e2e::OxHome home;
  home.LoginAt(*emu_, "demo-key");
  const std::string refresh = home.ReadHostConfig()["IAMRefreshToken"];
  emu_->ExpireTokens();
  emu_->ClearRequests();
  // Never answered (and so never spent) until the faults are cleared.
  emu_->QueueFault({{"path", "/identity/token"}, {"kind", "stall"}});
  testsupport::ProcessOptions options;
  options.env = home.env();
  std::vector<std::string> argv = e2e::CliCommand();
  argv.push_back("gateways");
  testsupport::BackgroundProcess killed(argv, options);
  ASSERT_TRUE(killed.started());
  ASSERT_TRUE(WaitForRequest("/identity/token", seconds(10)));
  killed.Stop(SIGKILL, seconds(5));
  emu_->ClearFaults();
  std::vector<std::string> left;
  for (const auto& name : Names(home.dir())) {
    if (name.rfind(".config.json.tmp-renew-", 0) == 0) left.push_back(name);
  }
  ASSERT_EQ(left.size(), 1u) << "the killed run's prepared file";

  emu_->ClearRequests();
  const auto next = Run(home, {"gateways"});
  EXPECT_EQ(next.exit_status, 0) << Describe(next);
  EXPECT_EQ(TokenRequests(), std::vector<std::string>{RefreshBody(refresh)});
  EXPECT_EQ(Names(home.dir()), (std::vector<std::string>{"config.json", "config.json.lock"}));
}

// ---- Another login meanwhile -----------------------------------------------

// The host file is replaced by a login to another account (new tokens of
// their own) while the run's first request or its token request is out.
// The run goes on in its own account with its own renewed tokens, does not
// take the other login's tokens, and leaves the other login's file as it is.
TEST_F(RenewalSave, AnotherAccountsLoginMeanwhileIsNeitherAdoptedNorOverwritten) {
  struct Case {
    const char* what;
    const char* held;  // the request held back while the other login happens
  };
  const Case cases[] = {{"while the first request is out", "/v1/ostrel_gateways"},
                        {"while the token request is out", "/identity/token"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emu_->Reset();
    nlohmann::json seed;
    seed["gateways"] = {{{"account", "acct-demo"}, {"name", "demo-gw"}, {"location", "us-south"}},
                        {{"account", "acct-partner"}, {"name", "partner-gw"}, {"location", "us-south"}}};
    emu_->Seed(seed);
    e2e::OxHome home;
    home.LoginAt(*emu_, "demo-key");
    const std::string demo_refresh = home.ReadHostConfig()["IAMRefreshToken"];
    emu_->ExpireTokens();
    emu_->ClearRequests();
    emu_->QueueFault({{"path", c.held}, {"kind", "delay"}, {"delay_ms", 800}});

    testsupport::ProcessResult run;
    std::thread running([&] { run = Run(home, {"gateways"}); });
    const bool held = WaitForRequest(c.held, seconds(10));
    std::string partner_file;
    if (held) {
      home.LoginAt(*emu_, "partner-key", "Partner Account");
      partner_file = Bytes(home.ConfigFile());
    }
    running.join();
    ASSERT_TRUE(held) << Describe(run);

    EXPECT_EQ(run.exit_status, 0) << Describe(run);
    EXPECT_NE(run.out.find("demo-gw"), std::string::npos) << Describe(run);
    EXPECT_EQ(run.out.find("partner-gw"), std::string::npos) << "the other login's token was used\n" << Describe(run);
    EXPECT_EQ(TokenRequests(), std::vector<std::string>{RefreshBody(demo_refresh)})
        << "the run renews its own session";
    EXPECT_EQ(Bytes(home.ConfigFile()), partner_file) << "the other login stays as the host wrote it";
    EXPECT_EQ(Names(home.dir()), (std::vector<std::string>{"config.json", "config.json.lock"}));

    // The other login is intact: once its access token expires, it renews.
    emu_->ExpireTokens();
    const auto partner = Run(home, {"gateways"});
    EXPECT_EQ(partner.exit_status, 0) << Describe(partner);
    EXPECT_NE(partner.out.find("partner-gw"), std::string::npos) << Describe(partner);
  }
}

}  // namespace renewal_save_e2e
