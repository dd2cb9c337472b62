// The host rewrites its configuration file in place (truncate, then write).
// A run of the real ox-cli that meets the file half-written waits for the
// rest instead of taking it for damage; a file that really is damaged is
// replaced, and every damage keeps its own copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace host_rewrite_e2e {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> DirNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteAll(int fd, const std::string& data) {
  return ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
}

TEST(HostRewrite, ARunStartedInTheMiddleOfTheHostsInPlaceWriteReadsTheFinishedFile) {
  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  // What the host writes: the same login with another setting.
  auto config = home.ReadHostConfig();
  config["Locale"] = "en_US";
  config["HTTPTimeout"] = 30;
  const std::string written = config.dump(2);

  // In place, as the host does it: truncated, then half, a pause, the rest.
  const int fd = ::open(home.ConfigFile().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, written.substr(0, written.size() / 2)));
  auto run = std::async(std::launch::async, [&] { return home.Run({"gateways"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(WriteAll(fd, written.substr(written.size() / 2)));
  ::close(fd);
  const auto r = run.get();

  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(e2e::kWho), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FileBytes(home.ConfigFile()), written) << "the host's file, byte for byte";
  EXPECT_EQ(DirNames(home.dir()), std::vector<std::string>{"config.json"}) << "no damaged copy";
}

// The host begins its in-place write while a renewal waits for the token
// service: the save waits for the rest, and writes the host's finished file
// with the new tokens in it (saved half-written, or not at all, the session
// would be gone: the refresh token in the file is spent).
TEST(HostRewrite, ARenewalSavedInTheMiddleOfTheHostsInPlaceWriteKeepsBoth) {
  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  const std::string spent = home.ReadHostConfig().value("IAMRefreshToken", "");
  emu.ExpireTokens();
  emu.QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 150}});
  auto config = home.ReadHostConfig();
  config["Locale"] = "de_DE";
  const std::string written = config.dump(2);
  emu.ClearRequests();  // the login's own token request

  auto run = std::async(std::launch::async, [&] { return home.Run({"gateways"}); });
  bool asked = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!asked && std::chrono::steady_clock::now() < deadline) {
    for (const auto& req : emu.Requests()) asked = asked || req.path == "/identity/token";
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(asked) << "no renewal";
  const int fd = ::open(home.ConfigFile().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, written.substr(0, written.size() / 2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(WriteAll(fd, written.substr(written.size() / 2)));
  ::close(fd);
  const auto r = run.get();

  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  const auto now = home.ReadHostConfig();
  ASSERT_TRUE(now.is_object()) << FileBytes(home.ConfigFile());
  EXPECT_EQ(now.value("Locale", ""), "de_DE") << "the host's write is kept";
  EXPECT_NE(now.value("IAMRefreshToken", spent), spent) << "the renewed tokens are saved";
  EXPECT_NE(now.value("IAMToken", ""), config.value("IAMToken", ""));
  // And they work: the next run needs no renewal.
  emu.ClearRequests();
  const auto again = home.Run({"gateways"});
  EXPECT_EQ(again.exit_status, 0) << again.err;
  for (const auto& req : emu.Requests()) EXPECT_NE(req.path, "/identity/token");
}

TEST(HostRewrite, TwoDamagesInARowKeepTwoCopies) {
  e2e::OxHome home;
  const std::vector<std::string> damages = {"{\"IAMToken\": \"Bearer first", "{\"IAMToken\": \"Bearer second"};
  for (size_t i = 0; i < damages.size(); ++i) {
    SCOPED_TRACE(i);
    std::ofstream(home.ConfigFile(), std::ios::binary | std::ios::trunc) << damages[i];
    const auto r = home.Run({"gateways"});
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;  // the defaults: not logged in
    const auto rewritten = home.ReadHostConfig();
    ASSERT_TRUE(rewritten.is_object()) << FileBytes(home.ConfigFile());
    EXPECT_EQ(rewritten.value("IAMToken", "?"), "");
  }
  EXPECT_EQ(FileBytes(home.dir() / "config.json.damaged"), damages[0]);
  EXPECT_EQ(FileBytes(home.dir() / "config.json.damaged.2"), damages[1]);
  // (The logged-out check reads the Cloud Foundry side too, and creates it.)
  EXPECT_EQ(DirNames(home.dir()), (std::vector<std::string>{".cf", "config.json", "config.json.damaged",
                                                            "config.json.damaged.2", "config.json.lock"}));
}

}  // namespace host_rewrite_e2e
