/*
 * Takes file locks on paths in a temporary directory and checks who may hold one, how long a
 * second taker waits, and which paths are turned down. A lock lasts as long as the object that
 * Acquire returns, so scopes in the tests decide when it is released.
 */
#include "sdk/configuration/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "sdk/configuration/file_io.h"
#include "unit/configuration/test_support.h"

namespace {

TEST(FileLock, CreatedOwnerOnlyAndExclusiveUntilReleased) {
  ox_test::TempDir dir;
  const std::string path = dir / "config.json.lock";
  const mode_t old_mask = ::umask(0);  // the mode must not depend on the caller's umask
  {
    // The umask is process-wide, so it is put back before the first assertion that could leave the
    // test early.
    auto first = sdk::configuration::FileLock::Acquire(path, std::chrono::milliseconds(0));
    ::umask(old_mask);
    ASSERT_TRUE(first.ok()) << base::MessageOf(first.error());
    EXPECT_EQ(ox_test::Mode(path), 0600u);

    const auto start = std::chrono::steady_clock::now();
    // Both holders live in one process, so the lock must exclude per holder; one owned by the
    // whole process would be granted twice.
    auto second = sdk::configuration::FileLock::Acquire(path, std::chrono::milliseconds(200));
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(base::Is<sdk::configuration::LockTimeoutError>(second.error()));
    EXPECT_EQ(second.error()->Message(), "timed out after 200 ms waiting for the lock " + path);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(std::filesystem::exists(path)) << "the lock file stays";
  // The block's end destroyed the first holder, so a zero wait is enough.
  EXPECT_TRUE(sdk::configuration::FileLock::Acquire(path, std::chrono::milliseconds(0)).ok()) << "released with its holder";
}

TEST(FileLock, RefusesLinksAndOtherKindsOfFile) {
  ox_test::TempDir dir;
  ox_test::WriteFile(dir / "target", "keep");
  std::filesystem::create_symlink(dir / "target", dir / "link.lock");
  // Creating the lock file through this link would make "absent" appear, which the last check
  // looks for.
  std::filesystem::create_symlink(dir / "absent", dir / "dangling.lock");
  ASSERT_EQ(::mkfifo((dir / "fifo.lock").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "dir.lock");
  for (const char* name : {"link.lock", "dangling.lock", "fifo.lock", "dir.lock"}) {
    SCOPED_TRACE(name);
    auto lock = sdk::configuration::FileLock::Acquire(dir / name, std::chrono::milliseconds(0));
    ASSERT_FALSE(lock.ok());
    EXPECT_TRUE(base::Is<sdk::configuration::PathError>(lock.error())) << base::MessageOf(lock.error());
  }
  EXPECT_EQ(ox_test::ReadFile(dir / "target"), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir / "absent")) << "nothing created through the dangling link";
}

}  // namespace
