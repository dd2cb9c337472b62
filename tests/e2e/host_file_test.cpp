// The configuration directory and the host file as the real ox-cli meets
// them when someone else has a hand in them: a directory other users can
// change is refused; links planted where the program writes are replaced,
// never written through; another user's host file is refused; a FIFO, a
// device or a huge file is refused before a byte is read; and no running
// process may leave a core file with the tokens.
//
// The suite runs as root here. Where an attack needs another user, a child
// process drops to the user nobody; without root those cases are skipped.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace host_file_e2e {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs what in a child process as the user nobody (group 65534, no
// supplementary groups) and returns its result, or -1 when the child could
// not run it.
int AsNobody(const std::function<int()>& what) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(124);
    ::_exit(what());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The error number with which nobody fails to open path for reading; 0 when
// it can.
int NobodyOpenError(const fs::path& path) {
  return AsNobody([&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  });
}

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

struct stat LinkStatus(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) st.st_nlink = 0;
  return st;
}

// ---- The configuration directory ----------------------------------------

TEST(HostConfigDirectory, RefusedWhenAnotherUserCanChangeIt) {
  e2e::Emulator emu({"--deterministic"});
  struct Case {
    const char* name;
    unsigned mode;
    bool foreign;        // owned by nobody instead of the running user
    std::string reason;  // empty: accepted, the command runs
  };
  const Case cases[] = {
      {"owner only", 0700, false, ""},
      {"group-writable", 0770, false, ""},
      {"world-writable", 0777, false, "is writable by every user (mode 0777)"},
      {"world-writable and sticky", 01777, false, "is writable by every user (mode 1777)"},
      {"writable by others only", 0702, false, "is writable by every user (mode 0702)"},
      {"another user's", 0755, true, "belongs to another user (uid 65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.foreign && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": giving the directory to another user needs root\n";
      continue;
    }
    e2e::OxHome home;
    home.LoginAt(emu, "demo-key");
    if (c.foreign) {
      ASSERT_EQ(::chown(home.dir().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(home.dir().c_str(), c.mode), 0);
    const std::string before = Bytes(home.ConfigFile());

    const auto r = home.Run({"gateways"});
    if (c.reason.empty()) {
      EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, "configuration error: directory " + home.dir().string() + " " + c.reason + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Bytes(home.ConfigFile()), before);
    EXPECT_EQ(Names(home.dir()), std::vector<std::string>{"config.json"});
  }
}

// ---- Links planted in the directory -------------------------------------

// nobody may write to the configuration directory (it is group-writable and
// nobody is in its group) but cannot enter a private directory beside the
// host file. What nobody plants there must not let a run of the owner write
// into that private directory, nor leave anything nobody can read.
TEST(HostFileLinks, PlantedLinksAreReplacedNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  struct Case {
    const char* name;
    // Run as nobody in the configuration directory; 0 on success.
    std::function<int(const fs::path& dir, const fs::path& victim)> plant;
    std::string damaged;  // the bytes the run keeps as config.json.damaged
    // The owner's host file before the planting (empty: the login as made).
    std::string host_bytes;
  };
  const std::string victim_bytes = "the owner's private notes\n";
  const Case cases[] = {
      // The owner's own file is damaged (another user's would be refused).
      {"a link where the copy of a damaged file goes",
       [](const fs::path& dir, const fs::path& victim) {
         return ::symlink(victim.c_str(), (dir / "config.json.damaged").c_str()) == 0 ? 0 : 3;
       },
       "{damaged", "{damaged"},
      {"the host file replaced by a link",
       [](const fs::path& dir, const fs::path& victim) {
         if (::unlink((dir / "config.json").c_str()) != 0) return 1;
         return ::symlink(victim.c_str(), (dir / "config.json").c_str()) == 0 ? 0 : 3;
       },
       victim_bytes, ""},
  };
  e2e::Emulator emu({"--deterministic"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::OxHome home;
    home.LoginAt(emu, "demo-key");
    if (!c.host_bytes.empty()) std::ofstream(home.ConfigFile(), std::ios::binary | std::ios::trunc) << c.host_bytes;
    const fs::path dir = home.dir();
    const fs::path private_dir = dir / "private";
    const fs::path victim = private_dir / "notes";
    fs::create_directory(private_dir);
    ASSERT_EQ(::chmod(private_dir.c_str(), 0700), 0);
    std::ofstream(victim, std::ios::binary) << victim_bytes;
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    ASSERT_EQ(::chown(dir.c_str(), 0, kNobody), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0770), 0);
    ASSERT_EQ(AsNobody([&] { return c.plant(dir, victim); }), 0);

    const auto r = home.Run({"gateways"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.exit_status, 2) << "the directory is acceptable:\n" << r.err;

    EXPECT_EQ(Bytes(victim), victim_bytes);
    EXPECT_EQ(LinkStatus(victim).st_mode & 07777, 0600u);
    for (const char* name : {"config.json", "config.json.damaged"}) {
      SCOPED_TRACE(name);
      const struct stat st = LinkStatus(dir / name);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "a link is replaced by a file of the run's own";
      EXPECT_EQ(st.st_uid, 0u);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(NobodyOpenError(dir / name), EACCES);
    }
    EXPECT_EQ(Bytes(dir / "config.json.damaged"), c.damaged);
    const auto rewritten = home.ReadHostConfig();
    ASSERT_TRUE(rewritten.is_object()) << Bytes(dir / "config.json");
    EXPECT_EQ(rewritten.value("IAMToken", "?"), "");
  }
}

// A host file that another user owns, even one the running user may read
// and root could take over: refused before anything is sent, and left as it
// is (its settings are not the running user's to use).
TEST(HostFileLinks, AnotherUsersFileIsRefusedNotTakenOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  const fs::path file = home.ConfigFile();
  ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const std::string before = Bytes(file);
  emu.ExpireTokens();
  emu.ClearRequests();

  const auto r = home.Run({"gateways"});
  EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "configuration error: read " + file.string() + ": belongs to another user (uid 65534)\n");
  EXPECT_TRUE(emu.Requests().empty()) << "no token request, no service call";
  EXPECT_EQ(Bytes(file), before);
  const struct stat st = LinkStatus(file);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(home.dir()), std::vector<std::string>{"config.json"});
}

// ---- What the host file is ----------------------------------------------

TEST(HostFileKind, NotARegularFileOrTooLargeIsRefusedUntouched) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"sparse file of 1 GiB",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "{\"IAMToken\": \"Bearer x\"}";
         ASSERT_EQ(::truncate(p.c_str(), off_t{1} << 30), 0);
       },
       "larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::OxHome home;
    c.make(home.ConfigFile());
    const struct stat before = LinkStatus(home.ConfigFile());

    testsupport::ProcessOptions options;
    for (const auto& [k, v] : home.env()) options.env.emplace(k, v);
    options.timeout = std::chrono::seconds(10);
    // Had a copy of the file been started, it would stop here.
    options.file_size_limit = rlim_t{32} << 20;
    const auto r = testsupport::RunProcess({e2e::CliProgram(), "gateways"}, options);

    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, "configuration error: read " + home.ConfigFile().string() + ": " + c.reason + "\n");
    EXPECT_EQ(r.out, "");
    const struct stat after = LinkStatus(home.ConfigFile());
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Names(home.dir()), std::vector<std::string>{"config.json"});
  }
}

// ---- Core files ------------------------------------------------------------

// The core-file limits of a process, as /proc/<pid>/limits shows them.
std::pair<std::string, std::string> CoreLimits(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/limits");
  for (std::string line; std::getline(in, line);) {
    const std::string name = "Max core file size";
    if (line.rfind(name, 0) != 0) continue;
    std::istringstream values(line.substr(name.size()));
    std::string soft;
    std::string hard;
    values >> soft >> hard;
    return {soft, hard};
  }
  return {"?", "?"};
}

// Puts the core-file limit of the test process back.
class CoreLimitRestorer {
 public:
  CoreLimitRestorer() { ::getrlimit(RLIMIT_CORE, &saved_); }
  ~CoreLimitRestorer() { ::setrlimit(RLIMIT_CORE, &saved_); }
  CoreLimitRestorer(const CoreLimitRestorer&) = delete;
  CoreLimitRestorer& operator=(const CoreLimitRestorer&) = delete;
  const rlimit& saved() const { return saved_; }

 private:
  rlimit saved_{};
};

TEST(CoreFileLimit, IsZeroInARunningProcessWhateverTheCallerAllowed) {
  const CoreLimitRestorer restore;
  // Core files as large as this process may allow ("ulimit -c unlimited").
  rlimit wide{RLIM_INFINITY, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_CORE, &wide) != 0) {
    wide = {restore.saved().rlim_max, restore.saved().rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &wide), 0);
  }
  if (wide.rlim_cur == 0) GTEST_SKIP() << "this process may not allow core files at all";
  ASSERT_NE(CoreLimits("self").first, "0");

  e2e::Emulator emu({"--deterministic"});
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  // The listing request is never answered: the process stays alive, holding
  // its tokens, until it is stopped.
  emu.QueueFault({{"path", "/v1/"}, {"kind", "stall"}});
  testsupport::ProcessOptions options;
  options.env = home.env();
  testsupport::BackgroundProcess ox({e2e::CliProgram(), "gateways"}, options);
  ASSERT_TRUE(ox.started());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool asked = false;
  while (!asked && std::chrono::steady_clock::now() < deadline) {
    for (const auto& req : emu.Requests()) asked = asked || req.path.rfind("/v1/", 0) == 0;
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(asked) << "ox-cli never sent its request";

  const auto [soft, hard] = CoreLimits(std::to_string(ox.pid()));
  EXPECT_EQ(soft, "0");
  EXPECT_EQ(hard, "0");
  ox.Stop(SIGTERM, std::chrono::milliseconds(3000));
  emu.ClearFaults();
}

}  // namespace host_file_e2e
