/*
 * Checks a file replacement done in two steps: preparing it takes room on disk in a temporary file
 * beside the target, and committing it puts the new content at the path. Each test works in its
 * own temporary folder and lists that folder's entries, so a temporary file left behind shows up
 * as an extra name. The target has to keep its old bytes until the commit, and an uncommitted
 * replacement has to vanish with its holder. The failure, clean-up and symbolic link cases hold
 * the same rules at the edges.
 */
#include "sdk/configuration/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/configuration/file_io.h"
#include "unit/configuration/test_support.h"

namespace {

using sdk::configuration::PreparedReplacement;
using namespace ox_test;

// 128 KiB, or 131072 bytes. On top of the 40000 old bytes the temporary file must occupy at least
// 171072 bytes, which takes 335 blocks of 512.
constexpr std::uint64_t kExtra = 128 * 1024;

// The room a prepared file holds on disk, and the file's mode and bytes
// once committed, for old files of different modes and for none at all.
TEST(PreparedReplacement, ReservesRoomThenReplacesTheFileWhole) {
  struct Case {
    const char* name;
    std::optional<unsigned> old_mode;  // nullopt: no file yet
    unsigned new_mode;
  };
  // The committed file keeps the owner's bits of the old mode and loses the others: 0644 becomes
  // 0600, while 0400 stays 0400. With no old file the result is 0600.
  const Case cases[] = {{"no file yet", std::nullopt, 0600},
                        {"readable by others", 0644, 0600},
                        {"owner read-only", 0400, 0400}};
  const std::string old_content(40000, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "config.json";
    if (c.old_mode) {
      WriteFile(path, old_content);
      ASSERT_EQ(::chmod(path.c_str(), *c.old_mode), 0);
    }
    auto prepared = PreparedReplacement::Prepare(path, kExtra);
    ASSERT_TRUE(prepared.ok()) << base::MessageOf(prepared.error());
    // Copied now, because the commit empties the path the object reports. Searching backwards from
    // position 0 can match at the start alone, so the next check is a prefix test.
    const std::string temporary = prepared->TemporaryPath();
    EXPECT_EQ(temporary.rfind(tmp / ".config.json.tmp-renew-", 0), 0u) << temporary;
    struct stat st {};
    ASSERT_EQ(::stat(temporary.c_str(), &st), 0);
    // The temporary file is 0600 whatever the old mode was, 0644 and 0400 included, so the final
    // mode can be seen only after the commit. The mask drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // st_blocks counts units of 512 bytes, independent of the file system's own block size.
    // Comparing st_size instead would let a sparse file pass.
    EXPECT_GE(static_cast<std::uint64_t>(st.st_blocks) * 512, (c.old_mode ? old_content.size() : 0) + kExtra)
        << "the room is taken on disk, not a sparse promise";
    if (c.old_mode) {
      EXPECT_EQ(ReadFile(path), old_content) << "untouched until the commit";
    }

    // The 13 bytes written here are far fewer than the room reserved, so the commit has to shorten
    // the file as well; otherwise the reserved rest would follow the JSON.
    ASSERT_EQ(prepared->Commit("{\"new\": true}"), nullptr);
    EXPECT_EQ(ReadFile(path), "{\"new\": true}") << "cut to the content's length";
    EXPECT_EQ(Mode(path), c.new_mode);
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
    EXPECT_EQ(prepared->TemporaryPath(), "");
    // A spent replacement reports an error that names the target path, and the content of the
    // first commit stays in place.
    const auto again = prepared->Commit("{}");
    ASSERT_NE(again, nullptr) << "once only";
    EXPECT_EQ(again->Message(), "write " + path + ": bad file descriptor");
    EXPECT_EQ(ReadFile(path), "{\"new\": true}");
  }
}

TEST(PreparedReplacement, LettingGoWithoutACommitLeavesNothingBehind) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, "{\"old\": 1}");
  {
    auto prepared = PreparedReplacement::Prepare(path, kExtra);
    ASSERT_TRUE(prepared.ok());
    // The target and its temporary file.
    EXPECT_EQ(Entries(tmp.path()).size(), 2u);
    // Moved: only the last holder owns the file.
    PreparedReplacement moved = std::move(*prepared);
    // The moved-from object must give up the path; its destructor runs too at the end of this
    // block, after that of the new holder.
    EXPECT_EQ(prepared->TemporaryPath(), "");
    EXPECT_NE(moved.TemporaryPath(), "");
  }
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
  EXPECT_EQ(ReadFile(path), "{\"old\": 1}");
}

// Room the file system cannot give, or a folder that is not there: the
// preparation fails with the reason and leaves the folder as it was.
TEST(PreparedReplacement, RoomOrFolderMissingFailsAndLeavesNothing) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, "{}");
  struct Case {
    const char* name;
    std::string path;
    std::uint64_t extra;
    std::vector<std::string> reasons;  // any of these
  };
  // Asking for 2^62 more bytes can fail in two ways depending on the file system, so either reason
  // is accepted. The second case asks for no extra room, which leaves the missing folder as the
  // cause.
  const Case cases[] = {
      {"more room than a file may have", path, std::uint64_t{1} << 62, {"file too large", "no space left on device"}},
      {"no such folder", tmp / "missing/config.json", 0, {"no such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepared = PreparedReplacement::Prepare(c.path, c.extra);
    ASSERT_FALSE(prepared.ok());
    const std::string message = prepared.error()->Message();
    bool known = false;
    // The message names the path the caller gave, not the temporary file's name.
    for (const auto& reason : c.reasons) known = known || message == "write " + c.path + ": " + reason;
    EXPECT_TRUE(known) << message;
    EXPECT_TRUE(base::Is<sdk::configuration::PathError>(prepared.error()));
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"config.json"});
    EXPECT_EQ(ReadFile(path), "{}");
  }
}

// What a killed process left is removed by the next preparation; a file a
// live replacement holds, and files of another naming, stay.
TEST(PreparedReplacement, StaleTemporaryFilesOfKilledRunsAreRemoved) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, "{}");
  // Of the three planted files this one alone has both the target's name and the renew marker, and
  // no process holds it, so the preparation below removes it and keeps the other two.
  WriteFile(tmp / ".config.json.tmp-renew-AbC123", "left by a killed run");
  WriteFile(tmp / ".config.json.tmp-Xy9876", "an ordinary save's");
  WriteFile(tmp / ".other.json.tmp-renew-AbC123", "another file's");
  auto held = PreparedReplacement::Prepare(path, 0);
  ASSERT_TRUE(held.ok());
  const std::string held_name = fs::path(held->TemporaryPath()).filename().string();
  std::vector<std::string> want{".config.json.tmp-Xy9876", ".other.json.tmp-renew-AbC123", "config.json", held_name};
  // The held file's name is chosen at run time, so its place among the others is unknown until the
  // list is sorted.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Entries(tmp.path()), want);

  // A second preparation (as after a lock that another process broke)
  // leaves the held one alone.
  auto second = PreparedReplacement::Prepare(path, 0);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(fs::exists(held->TemporaryPath()));
  // Both replacements stay usable side by side, and the one committed last decides the content:
  // "second" is written first and then replaced by "first".
  ASSERT_EQ(second->Commit("{\"second\": 1}"), nullptr);
  ASSERT_EQ(held->Commit("{\"first\": 1}"), nullptr);
  EXPECT_EQ(ReadFile(path), "{\"first\": 1}");
}

TEST(PreparedReplacement, ALinkAtThePathIsReplacedNotWrittenThrough) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string target = tmp / "elsewhere.json";
  WriteFile(target, "{\"target\": 1}");
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  auto prepared = PreparedReplacement::Prepare(path, 1024);
  ASSERT_TRUE(prepared.ok());
  ASSERT_EQ(prepared->Commit("{\"new\": 1}"), nullptr);
  struct stat st {};
  // lstat looks at the entry itself. With stat a surviving link would be followed to its target
  // and also pass as a regular file.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(path), "{\"new\": 1}");
  EXPECT_EQ(ReadFile(target), "{\"target\": 1}");
}

}  // namespace
