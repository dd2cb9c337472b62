// Files of another user among the configuration files, and the temporary
// files killed saves leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
namespace cfg = sdk::configuration;

constexpr uid_t kForeignUid = 65534;

// Every way a configuration file or the lock or the trace file is opened
// refuses a file of another user, with the operation, the path and the
// owner, and leaves it as it was; root's and the running user's are taken.
TEST(ForeignFiles, AnotherUsersFileIsRefusedWhereverItIsOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct Opener {
    const char* op;
    std::function<base::ErrorPtr(const std::string&)> open;
  };
  const Opener openers[] = {
      {"read",
       [](const std::string& p) -> base::ErrorPtr {
         auto bytes = cfg::ReadFile(p);
         return bytes.ok() ? nullptr : bytes.error();
       }},
      {"open",
       [](const std::string& p) -> base::ErrorPtr {
         auto fd = cfg::OpenForAppending(p);
         if (!fd.ok()) return fd.error();
         ::close(*fd);
         return nullptr;
       }},
      {"lock",
       [](const std::string& p) -> base::ErrorPtr {
         auto lock = cfg::FileLock::Acquire(p, std::chrono::milliseconds(0));
         return lock.ok() ? nullptr : lock.error();
       }},
      {"lock", [](const std::string& p) { return cfg::RefuseForeignPath(p, "lock"); }},
  };
  for (const auto& o : openers) {
    SCOPED_TRACE(o.op);
    TempDir tmp;
    const std::string path = tmp / "file";
    WriteFile(path, "{}");
    ::chmod(path.c_str(), 0666);
    // The running user's own file: taken.
    EXPECT_EQ(o.open(path), nullptr);

    ASSERT_EQ(::chown(path.c_str(), kForeignUid, kForeignUid), 0);
    struct stat before {};
    ::stat(path.c_str(), &before);
    const auto err = o.open(path);
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(base::Is<cfg::RefusedPathError>(err));
    EXPECT_EQ(err->Message(), std::string(o.op) + " " + path + ": belongs to another user (uid 65534)");
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(path), "{}");
  }
}

TEST(ForeignFiles, ALinkIsJudgedByWhatItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir tmp;
  WriteFile(tmp / "theirs", "{}");
  ASSERT_EQ(::chown((tmp / "theirs").c_str(), kForeignUid, kForeignUid), 0);
  fs::create_symlink(tmp / "theirs", tmp / "link");
  // Reading follows the link to another user's file: refused.
  EXPECT_TRUE(base::Is<cfg::RefusedPathError>(cfg::ReadFile(tmp / "link").error()));
  // The check by name looks at the link itself, which is the running user's.
  EXPECT_EQ(cfg::RefuseForeignPath(tmp / "link", "lock"), nullptr);
  ASSERT_EQ(::lchown((tmp / "link").c_str(), kForeignUid, kForeignUid), 0);
  EXPECT_NE(cfg::RefuseForeignPath(tmp / "link", "lock"), nullptr);
  EXPECT_EQ(cfg::RefuseForeignPath(tmp / "absent", "lock"), nullptr);
}

// Sets a file's modification time that many seconds into the past.
void AgeFile(const std::string& path, int seconds) {
  const timeval now{std::time(nullptr) - seconds, 0};
  const timeval times[2] = {now, now};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// A save removes the temporary files of killed saves of the same file: old
// enough, of its own naming, and held by no running save. Anything else
// stays.
TEST(StaleTemporaries, ASaveRemovesOnlyLeftoversOfKilledSaves) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  struct Entry {
    const char* name;
    int age_seconds;
    bool held;  // a running save holds its lock
    bool removed;
  };
  const Entry entries[] = {
      {".config.json.tmp-a1B2c3", 3600, false, true},
      {".config.json.tmp-Zz9yX8", 61, false, true},
      {".config.json.tmp-young1", 5, false, false},
      {".config.json.tmp-held01", 3600, true, false},
      {".config.json.tmp-renew-a1B2c3", 3600, false, false},  // another kind of temporary file
      {".config.json.tmp-toolong1", 3600, false, false},
      {".other.json.tmp-a1B2c3", 3600, false, false},
      {"config.json.tmp-a1B2c3", 3600, false, false},
  };
  std::vector<int> held;
  for (const auto& e : entries) {
    WriteFile(tmp / e.name, "{\"IAMToken\": \"bearer new\"}");
    AgeFile(tmp / e.name, e.age_seconds);
    if (e.held) {
      const int fd = ::open((tmp / e.name).c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      held.push_back(fd);
    }
  }
  // Another user's leftover is not this user's to remove.
  if (::geteuid() == 0) {
    WriteFile(tmp / ".config.json.tmp-other1", "{}");
    AgeFile(tmp / ".config.json.tmp-other1", 3600);
    ASSERT_EQ(::chown((tmp / ".config.json.tmp-other1").c_str(), kForeignUid, kForeignUid), 0);
  }

  ASSERT_EQ(cfg::WriteFileAtomic(path, "{}"), nullptr);
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(fs::exists(tmp / e.name), !e.removed);
  }
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::exists(tmp / ".config.json.tmp-other1"));
  }
  EXPECT_EQ(ReadFile(path), "{}");
  for (const int fd : held) ::close(fd);
}

}  // namespace
