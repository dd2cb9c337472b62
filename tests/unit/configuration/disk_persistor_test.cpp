#include "sdk/configuration/persistor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

#include "base/json_reader.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using sdk::configuration::DataInterface;
using sdk::configuration::DiskPersistor;

// A record holding one JSON object as text; decoding fails for anything else.
class Doc : public DataInterface {
 public:
  explicit Doc(std::string text = "{}") : text(std::move(text)) {}
  base::Result<std::string> Marshal() override { return text; }
  base::ErrorPtr Unmarshal(std::string_view bytes) override {
    auto v = base::json::Parse(bytes);
    if (!v) return v.error();
    if (!v->is_object()) return base::MakeError("not an object");
    text = std::string(bytes);
    return nullptr;
  }
  std::string text;
};

TEST(DiskPersistor, MissingFileIsCreatedOwnerOnlyInCreatedDirectories) {
  TempDir tmp;
  const std::string path = tmp / "a/b/config.json";
  DiskPersistor p(path);
  EXPECT_FALSE(p.Exists());
  Doc d(R"({"k": 1})");
  bool recovered = false;
  EXPECT_EQ(p.Load(d, &recovered), nullptr);
  EXPECT_TRUE(recovered);
  EXPECT_EQ(ReadFile(path), R"({"k": 1})");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode(tmp / "a"), 0700u);
  EXPECT_EQ(Mode(tmp / "a/b"), 0700u);
  EXPECT_TRUE(p.Exists());
  EXPECT_EQ(Entries(tmp / "a/b"), std::vector<std::string>{"config.json"});
}

TEST(DiskPersistor, LoadRecoveryKeepsDamagedContentBesideTheFile) {
  struct Case {
    const char* name;
    std::string content;
    bool kept;  // a copy is kept as config.json.damaged
  };
  const Case cases[] = {
      {"not JSON", "{\"IAMToken\": \"bearer secret\"", true},
      {"top level is a list", "[1, 2]", true},
      {"top level is text", "\"x\"", true},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "config.json";
    WriteFile(path, c.content);
    ::chmod(path.c_str(), 0640);
    // An older copy stays as it is; the new one goes beside it, owner-only.
    WriteFile(path + ".damaged", "older damage");
    ::chmod((path + ".damaged").c_str(), 0644);

    Doc d(R"({"fresh": true})");
    bool recovered = false;
    EXPECT_EQ(DiskPersistor(path).Load(d, &recovered), nullptr);
    EXPECT_TRUE(recovered);
    EXPECT_EQ(ReadFile(path), R"({"fresh": true})");
    EXPECT_EQ(Mode(path), 0600u) << "the rewritten file is owner-only";
    EXPECT_EQ(ReadFile(path + ".damaged"), "older damage");
    EXPECT_EQ(Mode(path + ".damaged"), 0644u);
    if (c.kept) {
      EXPECT_EQ(ReadFile(path + ".damaged.2"), c.content);
      EXPECT_EQ(Mode(path + ".damaged.2"), 0600u);
    } else {
      EXPECT_FALSE(fs::exists(path + ".damaged.2"));
    }
  }
}

// Every damage keeps its own copy, numbered after the first; none is ever
// replaced. With all slots taken the file is refused and left alone rather
// than have its bytes lost.
TEST(DiskPersistor, EachDamageKeepsItsOwnCopyUpToAFew) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::vector<std::string> names = {"config.json.damaged", "config.json.damaged.2", "config.json.damaged.3",
                                          "config.json.damaged.4", "config.json.damaged.5"};
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string damage = "{\"damage\": " + std::to_string(i);
    WriteFile(path, damage);
    Doc d(R"({"fresh": true})");
    ASSERT_EQ(DiskPersistor(path, {}).Load(d), nullptr);
    EXPECT_EQ(ReadFile(path), R"({"fresh": true})");
    for (size_t j = 0; j <= i; ++j) EXPECT_EQ(ReadFile(tmp / names[j]), "{\"damage\": " + std::to_string(j));
  }
  // A sixth damage: every copy kept, nothing written.
  WriteFile(path, "{\"damage\": 5");
  Doc d;
  auto err = DiskPersistor(path, {}).Load(d);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(base::Is<sdk::configuration::RefusedPathError>(err));
  EXPECT_EQ(err->Message(), "read " + path +
                                ": does not decode, and the 5 copies of earlier damage beside it (config.json.damaged, "
                                "config.json.damaged.2, ...) are kept; move them away to have it replaced");
  EXPECT_EQ(ReadFile(path), "{\"damage\": 5");
  for (size_t j = 0; j < names.size(); ++j) EXPECT_EQ(ReadFile(tmp / names[j]), "{\"damage\": " + std::to_string(j));
  // A gap left by a copy moved away is filled first.
  fs::remove(tmp / names[2]);
  ASSERT_EQ(DiskPersistor(path, {}).Load(d), nullptr);
  EXPECT_EQ(ReadFile(tmp / names[2]), "{\"damage\": 5");
}

// A file caught in the middle of an in-place rewrite (truncated, then
// written in two parts) is read again until it is whole, within the pauses.
TEST(DiskPersistor, FileCompletedDuringTheRereadsIsReadNotRepaired) {
  struct Case {
    const char* name;
    std::string first_part;  // what the file holds when the load begins
    std::chrono::milliseconds finished_after;
    bool repaired;
  };
  const std::string whole = R"({"IAMToken": "bearer kept", "n": 1})";
  const Case cases[] = {
      {"truncated, nothing written yet", "", std::chrono::milliseconds(120), false},
      {"half written", whole.substr(0, whole.size() / 2), std::chrono::milliseconds(300), false},
      {"finished too late", whole.substr(0, 10), std::chrono::milliseconds(1500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "config.json";
    WriteFile(path, c.first_part);
    std::thread host([&] {
      std::this_thread::sleep_for(c.finished_after);
      // In place, as the host writes: the same file, not a new one.
      std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(0);
      out << whole;
    });
    Doc d(R"({"fresh": true})");
    bool recovered = false;
    const auto err = DiskPersistor(path).Load(d, &recovered);
    host.join();
    EXPECT_EQ(err, nullptr) << base::MessageOf(err);
    EXPECT_EQ(recovered, c.repaired);
    if (!c.repaired) {
      EXPECT_EQ(d.text, whole);
      EXPECT_EQ(ReadFile(path), whole);
      EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
    }
  }
}

// The token save's read: a half-written file is read again until it parses;
// one that never does comes back as it last read, after every pause.
TEST(ReadSettledFile, WaitsForAFileBeingRewrittenInPlace) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string whole = R"({"IAMToken": "bearer host"})";
  WriteFile(path, whole.substr(0, 7));
  std::thread host([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out << whole;
  });
  auto settled = sdk::configuration::ReadSettledFile(path);
  host.join();
  ASSERT_TRUE(settled.ok()) << base::MessageOf(settled.error());
  EXPECT_EQ(*settled, whole);

  WriteFile(path, "{never");
  const auto start = std::chrono::steady_clock::now();
  auto damaged = sdk::configuration::ReadSettledFile(
      path, {std::chrono::milliseconds(20), std::chrono::milliseconds(20), std::chrono::milliseconds(20)});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  ASSERT_TRUE(damaged.ok());
  EXPECT_EQ(*damaged, "{never");
  // Valid JSON, whatever its shape, and a missing file: at once.
  WriteFile(path, "[1]");
  EXPECT_EQ(*sdk::configuration::ReadSettledFile(path, {std::chrono::seconds(5)}), "[1]");
  EXPECT_FALSE(sdk::configuration::ReadSettledFile(tmp / "absent", {std::chrono::seconds(5)}).ok());
}

// The repair waits for the lock that renewals hold while they save, and
// then replaces the file only if it still holds the damaged bytes.
TEST(DiskPersistor, RepairWaitsForTheRenewalLockAndSparesAFileWrittenMeanwhile) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string saved = R"({"IAMToken": "bearer renewed"})";
  WriteFile(path, "{\"IAMToken\": \"bearer ol");
  std::optional<sdk::configuration::FileLock> held;
  {
    auto taken = sdk::configuration::FileLock::Acquire(path + ".lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(taken.ok()) << base::MessageOf(taken.error());
    held.emplace(std::move(*taken));
  }
  // A renewal under the lock replaces the file, then lets go.
  std::thread renewal([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(sdk::configuration::WriteFileAtomic(path, saved), nullptr);
    held.reset();
  });
  Doc d(R"({"fresh": true})");
  bool recovered = true;
  const auto start = std::chrono::steady_clock::now();
  const auto err = DiskPersistor(path, {}).Load(d, &recovered);
  const auto waited = std::chrono::steady_clock::now() - start;
  renewal.join();
  EXPECT_EQ(err, nullptr) << base::MessageOf(err);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_FALSE(recovered);
  EXPECT_EQ(d.text, saved);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST(DiskPersistor, DamagedFileIsNotRewrittenWhenItsCopyCannotBeKept) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, "{broken");
  // A non-empty directory where the copy would go.
  WriteFile(tmp / "config.json.damaged/inside", "x");
  Doc d;
  auto err = DiskPersistor(path).Load(d);
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("could not keep a copy of the damaged file " + path), std::string::npos)
      << err->Message();
  EXPECT_EQ(ReadFile(path), "{broken");
}

TEST(DiskPersistor, ValidFileIsReadAndLeftAlone) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, R"({"a":1})");
  ::chmod(path.c_str(), 0644);
  struct stat before {};
  ::stat(path.c_str(), &before);
  Doc d;
  bool recovered = true;
  EXPECT_EQ(DiskPersistor(path).Load(d, &recovered), nullptr);
  EXPECT_FALSE(recovered);
  EXPECT_EQ(d.text, R"({"a":1})");
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Mode(path), 0644u);
}

// A file nested deeper than the reader takes may be valid JSON: it is
// refused with the reason and left as it is, not rewritten as damaged.
TEST(DiskPersistor, FileNestedTooDeeplyIsRefusedAndLeftAlone) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string deep = "{\"IAMToken\":\"t\",\"Deep\":" + std::string(base::json::kMaxDepth + 2, '[') +
                           std::string(base::json::kMaxDepth + 2, ']') + "}";
  WriteFile(path, deep);
  Doc d;
  bool recovered = true;
  const auto err = DiskPersistor(path).Load(d, &recovered);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(base::Is<base::json::TooDeepError>(err));
  EXPECT_EQ(err->Message(), "read " + path + ": invalid JSON: nesting deeper than " +
                                std::to_string(base::json::kMaxDepth) + " levels");
  EXPECT_FALSE(recovered);
  EXPECT_EQ(ReadFile(path), deep);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST(DiskPersistor, ParentThatIsAFileFailsTheRewriteWithoutPermissionError) {
  TempDir tmp;
  WriteFile(tmp / "plain", "I am a file");
  const std::string path = tmp / "plain/cfg/config.json";
  Doc d;
  auto err = DiskPersistor(path).Load(d);
  ASSERT_NE(err, nullptr);
  EXPECT_FALSE(sdk::configuration::IsPermissionError(err));
  EXPECT_EQ(err->Message(), "write " + path + ": not a directory");
  EXPECT_EQ(ReadFile(tmp / "plain"), "I am a file");
}

// A link at the file's path, or at the path of the copy of a damaged file,
// is replaced by a file of our own; what it points to is never written.
TEST(DiskPersistor, LinksAtTheWrittenPathsAreReplacedNotFollowed) {
  struct Case {
    const char* name;
    const char* link;     // the symbolic link planted in the directory
    std::string content;  // of config.json (of its target when the link is config.json)
    bool save;            // Save instead of Load
    std::string file_after;
  };
  const Case cases[] = {
      {"save over a link", "config.json", "{}", true, R"({"new": 1})"},
      {"damaged file behind a link", "config.json", "not json", false, R"({"new": 1})"},
      {"link at the damaged copy", "config.json.damaged", "not json", false, R"({"new": 1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "cfg/config.json";
    const std::string victim = tmp / "private/victim";
    WriteFile(victim, c.link == std::string("config.json") ? c.content : "victim's own");
    const std::string victim_before = ReadFile(victim);
    ::chmod(victim.c_str(), 0640);
    if (c.link != std::string("config.json")) WriteFile(path, c.content);
    fs::create_directories(tmp.path() / "cfg");
    fs::create_symlink(victim, tmp / ("cfg/" + std::string(c.link)));

    Doc d(R"({"new": 1})");
    EXPECT_EQ(c.save ? DiskPersistor(path).Save(d) : DiskPersistor(path).Load(d), nullptr);
    EXPECT_EQ(ReadFile(victim), victim_before);
    EXPECT_EQ(Mode(victim), 0640u);
    EXPECT_FALSE(fs::is_symlink(tmp / ("cfg/" + std::string(c.link))));
    EXPECT_EQ(ReadFile(path), c.file_after);
    EXPECT_EQ(Mode(path), 0600u);
    if (!c.save) {
      EXPECT_EQ(ReadFile(path + ".damaged"), c.content) << "the bytes read are kept";
      EXPECT_EQ(Mode(path + ".damaged"), 0600u);
    }
  }
}

// Every write leaves a file owned by the running user that nobody else can
// read; an owner's own restriction is kept.
TEST(DiskPersistor, WrittenFilesAreOwnerOnlyAndOwnedByTheRunningUser) {
  struct Case {
    unsigned before;
    bool keep_existing;
    unsigned after;
  };
  const Case cases[] = {
      {0644, true, 0600}, {0666, true, 0600}, {0640, true, 0600}, {0600, true, 0600},
      {0755, true, 0600}, {0400, true, 0400}, {0400, false, 0600}, {0644, false, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.before << (c.keep_existing ? " kept" : " fresh"));
    TempDir tmp;
    const std::string path = tmp / "config.json";
    WriteFile(path, "{}");
    ::chmod(path.c_str(), c.before);
    // As root, the old file belongs to another user; the new one must not.
    const bool foreign = ::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
    ASSERT_EQ(sdk::configuration::WriteFileAtomic(path, "{\"v\": 2}", c.keep_existing), nullptr);
    EXPECT_EQ(ReadFile(path), "{\"v\": 2}");
    EXPECT_EQ(Mode(path), c.after);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid()) << (foreign ? "was owned by uid 65534" : "");
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
  }
}

// A configuration file that is not a regular file, or is larger than any
// configuration, is refused with its name before a byte is read; nothing
// is copied, rewritten or created beside it.
TEST(DiskPersistor, FilesOfTheWrongKindOrSizeAreRefusedAndLeftAlone) {
  constexpr size_t kLimit = sdk::configuration::kMaxConfigFileSize;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;  // empty: accepted
  };
  const auto sparse = [](off_t size) {
    return [size](const std::string& path) {
      WriteFile(path, "");
      ASSERT_EQ(::truncate(path.c_str(), size), 0);
    };
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"directory", [](const std::string& p) { fs::create_directories(p); }, "not a regular file"},
      {"socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof addr.sun_path);
         std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
       },
       "not a regular file"},
      {"sparse 1 GiB", sparse(off_t{1} << 30), "larger than 16 MiB"},
      {"one byte over the limit", sparse(static_cast<off_t>(kLimit) + 1), "larger than 16 MiB"},
      // Not JSON, so taken as damaged: read in full and rewritten.
      {"exactly the limit", sparse(static_cast<off_t>(kLimit)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "config.json";
    c.make(path);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    auto read = sdk::configuration::ReadFile(path);
    Doc d(R"({"fresh": true})");
    bool recovered = true;
    const auto err = DiskPersistor(path).Load(d, &recovered);
    if (*c.reason == '\0') {
      ASSERT_TRUE(read.ok()) << read.error()->Message();
      EXPECT_EQ(read->size(), kLimit);
      EXPECT_EQ(err, nullptr);
      EXPECT_TRUE(recovered);
      continue;
    }
    const std::string message = "read " + path + ": " + c.reason;
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error()->Message(), message);
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(base::Is<sdk::configuration::RefusedPathError>(err));
    EXPECT_EQ(err->Message(), message);
    EXPECT_FALSE(recovered);
    EXPECT_EQ(d.text, R"({"fresh": true})") << "the record keeps what it held";
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
  }
}

// A link to a regular file (a configuration kept with other dotfiles) is read.
TEST(DiskPersistor, LinkToARegularFileIsRead) {
  TempDir tmp;
  WriteFile(tmp / "dotfiles/skyloom.json", R"({"a":1})");
  fs::create_symlink(tmp / "dotfiles/skyloom.json", tmp.path() / "config.json");
  Doc d;
  bool recovered = true;
  EXPECT_EQ(DiskPersistor(tmp / "config.json").Load(d, &recovered), nullptr);
  EXPECT_FALSE(recovered);
  EXPECT_EQ(d.text, R"({"a":1})");
  EXPECT_TRUE(fs::is_symlink(tmp.path() / "config.json"));
}

// The directory that holds the file: one that every user may write to, or
// that belongs to another user than the running one or root, is refused
// before anything is read from it or written to it.
TEST(DiskPersistor, DirectoriesOthersCanChangeAreRefused) {
  struct Case {
    unsigned mode;
    uid_t owner;  // (uid_t)-1: the running user
    std::string reason;  // empty: accepted
  };
  const uid_t me = static_cast<uid_t>(-1);
  const Case cases[] = {
      {0700, me, ""},
      {0750, me, ""},
      {0770, me, ""},  // group-writable: accepted
      {0777, me, "is writable by every user (mode 0777)"},
      {01777, me, "is writable by every user (mode 1777)"},
      {0702, me, "is writable by every user (mode 0702)"},
      {0700, 65534, "belongs to another user (uid 65534)"},
      {0700, 0, ""},  // root's: accepted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.mode << " owner " << std::dec << c.owner);
    TempDir tmp;
    const std::string dir = tmp / "cfg";
    const std::string path = dir + "/config.json";
    const std::string content = "{broken";
    WriteFile(path, content);
    if (c.owner != me && c.owner != ::geteuid()) {
      if (::geteuid() != 0) {
        std::cout << "[ SKIPPED  ] a directory owned by uid " << c.owner << " needs root to make\n";
        continue;
      }
      ASSERT_EQ(::chown(dir.c_str(), c.owner, c.owner), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);

    Doc d(R"({"fresh": true})");
    const auto err = DiskPersistor(path).Load(d);
    if (c.reason.empty()) {
      EXPECT_EQ(err, nullptr);
      EXPECT_EQ(ReadFile(path), R"({"fresh": true})");
      continue;
    }
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(base::Is<sdk::configuration::RefusedPathError>(err));
    EXPECT_EQ(err->Message(), "directory " + dir + " " + c.reason);
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"config.json"});
  }
}

TEST(DiskPersistor, PermissionDeniedFileIsLeftUntouched) {
  struct Case {
    const char* name;
    const char* locked;  // what gets mode 000
  };
  for (const auto& c : {Case{"file not readable", "cfg/config.json"}, Case{"directory not searchable", "cfg"}}) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "cfg/config.json";
    const std::string content = R"({"IAMToken": "bearer keep-me"})";
    WriteFile(path, content);
    base::ErrorPtr err;
    {
      ::chmod((tmp / c.locked).c_str(), 0);
      ScopedNoDacOverride no_override;
      const int probe = ::open(path.c_str(), O_RDONLY);
      if (probe >= 0) {
        ::close(probe);
        ::chmod((tmp / c.locked).c_str(), 0700);
        GTEST_SKIP() << "file permissions are not enforced for this user";
      }
      Doc d(R"({"replacement": true})");
      err = DiskPersistor(path).Load(d);
      EXPECT_EQ(d.text, R"({"replacement": true})") << "the record keeps what it held";
    }
    ::chmod((tmp / c.locked).c_str(), 0700);
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(sdk::configuration::IsPermissionError(err));
    EXPECT_EQ(err->Message(), "open " + path + ": permission denied");
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_EQ(Entries(tmp / "cfg"), std::vector<std::string>{"config.json"});
  }
}

// A child saving in a tight loop is killed at random moments: every time the
// file holds one complete version, never a mix or a truncated one.
TEST(DiskPersistor, KillDuringSaveLeavesOldOrNewContent) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string a = "{\"v\": \"" + std::string(256 * 1024, 'a') + "\"}";
  const std::string b = "{\"v\": \"" + std::string(300 * 1024, 'b') + "\"}";
  Doc first(a);
  ASSERT_EQ(DiskPersistor(path).Save(first), nullptr);

  std::mt19937 rng(12345);
  // A save (write, flush to disk, rename) takes some tens of milliseconds here.
  std::uniform_int_distribution<int> delay_us(0, 100000);
  int changes = 0;
  std::string last = a;
  for (int round = 0; round < 50; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DiskPersistor p(path);
      Doc next_a(a);
      Doc next_b(b);
      for (unsigned i = 0;; ++i) (void)p.Save(i % 2 == 0 ? (last == a ? next_b : next_a) : (last == a ? next_a : next_b));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = ReadFile(path);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_TRUE(base::json::Parse(now).ok());
    if (now != last) ++changes;
    last = now;
  }
  // The child did get to replace the file in many rounds.
  EXPECT_GT(changes, 3);
  // Whatever a killed save left behind is a temporary file, never the file itself.
  for (const auto& name : Entries(tmp.path())) {
    EXPECT_TRUE(name == "config.json" || name.rfind(".config.json.tmp-", 0) == 0) << name;
  }
}

}  // namespace
