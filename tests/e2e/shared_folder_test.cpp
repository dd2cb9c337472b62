// A configuration folder shared with a group: another member may put files
// of their own in it. The real ox-cli, run by the folder's owner, refuses a
// host file, Cloud Foundry file or lock file that belongs to someone else
// before anything is sent or written, and never appends its trace to
// another user's file.
//
// The suite runs as root here; the owner of the folder is the user nobody,
// as whom ox-cli runs, and the other member is a uid without a name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace shared_folder_e2e {

namespace fs = std::filesystem;

constexpr uid_t kOwner = 65534;   // nobody: the folder's owner, who runs ox-cli
constexpr uid_t kMember = 4242;   // another member of the folder's group

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry under dir with its bytes (directories as "/").
std::vector<std::pair<std::string, std::string>> Tree(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> tree;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    tree.emplace_back(name, e.is_directory() ? "/" : Contents(e.path()));
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

void Own(const fs::path& path, uid_t uid, unsigned mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, kMember), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

testsupport::ProcessResult RunAsOwner(e2e::OxHome& home, const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& extra = {}) {
  testsupport::ProcessOptions options;
  options.env = home.env();
  for (const auto& [k, v] : extra) options.env[k] = v;
  options.timeout = std::chrono::seconds(20);
  options.uid = kOwner;
  std::vector<std::string> argv{OX_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProcess(argv, options);
}

TEST(SharedFolder, AnotherMembersConfigurationFileIsRefusedBeforeAnythingIsSentOrWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two different users need root";
  e2e::Emulator emu({"--deterministic"});
  struct Case {
    const char* name;
    const char* foreign;  // the member's file, relative to the folder
    // Puts the member's file in place (as root, then given to the member).
    std::function<void(e2e::OxHome&)> plant;
    const char* op;
  };
  const Case cases[] = {
      {"host file", "config.json",
       [](e2e::OxHome& home) {
         // The member's own: their settings for the owner's runs.
         auto config = home.ReadHostConfig();
         config["SSLDisabled"] = true;
         config["Trace"] = (home.dir() / "their-trace").string();
         home.WriteHostConfig(config);
       },
       "read"},
      {"Cloud Foundry file", ".cf/config.json",
       [](e2e::OxHome& home) {
         // The owner is logged out on the host side; the member's file says
         // the Cloud Foundry side is logged in.
         auto config = home.ReadHostConfig();
         config["IAMToken"] = "";
         config["IAMRefreshToken"] = "";
         home.WriteHostConfig(config);
         fs::create_directory(home.dir() / ".cf");
         std::ofstream(home.dir() / ".cf/config.json")
             << R"({"ConfigVersion": 3, "Target": "https://api.example", "APIVersion": "3",)"
             << R"( "AccessToken": "bearer their.own.token", "RefreshToken": "theirs"})";
       },
       "read"},
      {"lock file", "config.json.lock",
       [](e2e::OxHome& home) { std::ofstream(home.dir() / "config.json.lock") << ""; }, "lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::OxHome home;
    home.LoginAt(emu, "demo-key");
    c.plant(home);
    // The owner's folder, which the group may write to, and the owner's files.
    for (const auto& e : fs::recursive_directory_iterator(home.dir())) {
      Own(e.path(), kOwner, e.is_directory() ? 0770 : 0600);
    }
    Own(home.dir(), kOwner, 0770);
    const fs::path foreign = home.dir() / c.foreign;
    Own(foreign, kMember, 0666);
    const auto before = Tree(home.dir());
    struct stat planted {};
    ASSERT_EQ(::stat(foreign.c_str(), &planted), 0);
    emu.ClearRequests();

    const auto r = RunAsOwner(home, {"gateways"});
    EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, std::string("configuration error: ") + c.op + " " + foreign.string() +
                         ": belongs to another user (uid 4242)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(emu.Requests().empty()) << "a request reached the service";
    EXPECT_EQ(Tree(home.dir()), before) << "nothing written";
    struct stat after {};
    ASSERT_EQ(::stat(foreign.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kMember);
    EXPECT_EQ(after.st_mtim.tv_sec, planted.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, planted.st_mtim.tv_nsec);
  }
}

// The lock file of the member's, held by them, would hold up the renewal;
// an expired session does not reach the token service either.
TEST(SharedFolder, AnotherMembersLockFileStopsAnExpiredSessionBeforeTheTokenRequest) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two different users need root";
  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ExpireTokens();
  std::ofstream(home.dir() / "config.json.lock") << "";
  Own(home.ConfigFile(), kOwner, 0600);
  Own(home.dir(), kOwner, 0770);
  Own(home.dir() / "config.json.lock", kMember, 0666);
  const std::string before = Contents(home.ConfigFile());
  emu.ClearRequests();

  const auto r = RunAsOwner(home, {"gateways"});
  EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "configuration error: lock " + (home.dir() / "config.json.lock").string() +
                       ": belongs to another user (uid 4242)\n");
  EXPECT_TRUE(emu.Requests().empty());
  EXPECT_EQ(Contents(home.ConfigFile()), before);
}

// A trace file of the member's is not appended to: the trace goes to the
// error stream after the could-not-create message, and the command runs.
TEST(SharedFolder, AnotherMembersTraceFileIsNotAppendedTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two different users need root";
  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  const fs::path trace = home.dir() / "trace.log";
  std::ofstream(trace) << "the member's file\n";
  Own(home.ConfigFile(), kOwner, 0600);
  Own(home.dir(), kOwner, 0770);
  Own(trace, kMember, 0666);

  const auto r = RunAsOwner(home, {"gateways"}, {{"SKYLOOM_TRACE", trace.string()}});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  const std::string message = "An error occurred when creating log file '" + trace.string() + "':\nopen " +
                              trace.string() + ": belongs to another user (uid 4242)\n\n";
  EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
  EXPECT_EQ(e2e::CountOf(r.err, "REQUEST:"), 1u) << r.err;
  EXPECT_EQ(e2e::CountOf(r.err, "RESPONSE:"), 1u) << r.err;
  EXPECT_NE(r.out.find("OK\n"), std::string::npos) << r.out;
  EXPECT_EQ(Contents(trace), "the member's file\n");

  // The owner's own trace file is appended to as before.
  const fs::path own = home.dir() / "own-trace.log";
  std::ofstream(own) << "kept\n";
  Own(own, kOwner, 0600);
  const auto mine = RunAsOwner(home, {"gateways"}, {{"SKYLOOM_TRACE", own.string()}});
  EXPECT_EQ(mine.exit_status, 0) << mine.err;
  EXPECT_EQ(mine.err, "");
  const std::string appended = Contents(own);
  EXPECT_EQ(appended.rfind("kept\n", 0), 0u);
  EXPECT_EQ(e2e::CountOf(appended, "REQUEST:"), 1u) << appended;
}

}  // namespace shared_folder_e2e
