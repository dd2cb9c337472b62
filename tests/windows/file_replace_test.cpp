// The Windows form of the prepared replacement: made in the target's folder
// and reserved, committed whole, gone when let go of, and what a killed
// process left removed while a live one's file stays. Run under Wine by
// ctest in a windows-x64 build.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/wide_windows.h"
#include "sdk/configuration/file_calls_windows.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_replace.h"

namespace {

namespace fs = std::filesystem;
using sdk::configuration::PreparedReplacement;

// Gives each test a fresh folder with a non-ASCII name, held in two forms: the wide dir_ for the
// test's own file access, and UTF-8 strings for the calls under test.
class PreparedReplacementWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / fs::path(L"ox-replace-\u65E5\u672C-" +
                                                std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                                std::to_wstring(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    utf8_ = base::Narrow(dir_.wstring());
    path_ = utf8_ + "/config.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode keeps "\r\n" as two bytes. A file that cannot be opened reads as empty.
  std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The stream is a temporary, so the file is written and closed by the end of the statement,
  // before the next step looks at it.
  void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // Sorted because a directory is listed in no fixed order and the tests compare whole lists.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(base::Narrow(e.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
  }

  static inline int counter_ = 0;
  fs::path dir_;
  std::string utf8_;
  std::string path_;
};

TEST_F(PreparedReplacementWindows, ReservesThenReplacesTheFileWhole) {
  // Both the old 40000 bytes and the 131072 reserved are far longer than the 11 bytes committed,
  // so a remainder of either would show in the final comparison.
  Put(dir_ / "config.json", std::string(40000, 'o'));
  auto prepared = PreparedReplacement::Prepare(path_, 128 * 1024);
  ASSERT_TRUE(prepared.ok()) << base::MessageOf(prepared.error());
  EXPECT_EQ(prepared->TemporaryPath().rfind(utf8_ + "/.config.json.tmp-renew-", 0), 0u) << prepared->TemporaryPath();
  // The target and its temporary file.
  EXPECT_EQ(Names().size(), 2u);
  EXPECT_EQ(Slurp(dir_ / "config.json"), std::string(40000, 'o')) << "untouched until the commit";
  ASSERT_EQ(prepared->Commit("{\"new\":1}\r\n"), nullptr);
  EXPECT_EQ(Slurp(dir_ / "config.json"), "{\"new\":1}\r\n") << "cut to the content, bytes as given";
  EXPECT_EQ(Names(), std::vector<std::string>{"config.json"});
  ASSERT_NE(prepared->Commit("{}"), nullptr) << "once only";
}

TEST_F(PreparedReplacementWindows, LettingGoOrAMissingFolderLeavesNothing) {
  Put(dir_ / "config.json", "{}");
  {
    // The inner block ends this object's life without a Commit, which is what must remove the
    // temporary file.
    auto prepared = PreparedReplacement::Prepare(path_, 4096);
    ASSERT_TRUE(prepared.ok());
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"config.json"});
  EXPECT_EQ(Slurp(dir_ / "config.json"), "{}");

  auto missing = PreparedReplacement::Prepare(utf8_ + "/missing/config.json", 4096);
  ASSERT_FALSE(missing.ok());
  const auto* pe = base::As<sdk::configuration::PathError>(missing.error());
  ASSERT_NE(pe, nullptr) << missing.error()->Message();
  // The Windows failure has to arrive as an errno value, here for a folder that does not exist.
  EXPECT_EQ(pe->Errno(), ENOENT) << missing.error()->Message();
}

TEST_F(PreparedReplacementWindows, StaleFilesGoAndAHeldOneStays) {
  Put(dir_ / "config.json", "{}");
  // Only this name carries the "tmp-renew-" prefix of prepared replacements, so Prepare removes
  // it; the next one lacks "renew-" and must survive.
  Put(dir_ / ".config.json.tmp-renew-0a1b2c", "left by a killed run");
  Put(dir_ / ".config.json.tmp-12345678", "an ordinary save's");
  auto held = PreparedReplacement::Prepare(path_, 0);
  ASSERT_TRUE(held.ok());
  const std::string held_name = fs::path(base::Widen(held->TemporaryPath())).filename().string();
  // Sorted again after the held name is added, since its ending is not known beforehand.
  std::vector<std::string> want{".config.json.tmp-12345678", "config.json", held_name};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
  // This clean-up runs while the first replacement is still held, and must spare its file so that
  // the Commit below can succeed.
  auto second = PreparedReplacement::Prepare(path_, 0);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(fs::exists(fs::path(base::Widen(held->TemporaryPath())))) << "a held file is not removed";
  ASSERT_EQ(held->Commit("{\"first\":1}"), nullptr);
  EXPECT_EQ(Slurp(dir_ / "config.json"), "{\"first\":1}");
}

// New files' names differ from call to call: many files made under one
// stem in a row are all made, each under a name of its own, and a name
// already taken (another process's file) is passed over, its file left as
// it was.
TEST_F(PreparedReplacementWindows, ExclusiveFilesTakeFreeNamesAndLeaveTakenOnesAlone) {
  const std::string stem = utf8_ + "\\.config.json.tmp-";
  std::vector<std::string> taken;
  // These files exist before the first call, so a name drawn from this list must be refused and
  // another tried.
  for (const char* suffix : {"00", "3f", "a7", "ff"}) {
    taken.push_back(stem + suffix);
    std::ofstream(fs::path(base::WindowsPath(taken.back())), std::ios::binary) << "someone else's";
  }
  std::vector<std::string> made;
  for (int k = 0; k < 64; ++k) {
    std::string created;
    DWORD error = 0;
    // Asking for only two characters after the stem keeps the choice of names small, which makes
    // clashes likely over 64 calls.
    HANDLE h = sdk::configuration::CreateExclusiveFile(stem, 2, GENERIC_WRITE, nullptr, created, error);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "call " << k << ": error " << error;
    ::CloseHandle(h);
    ASSERT_EQ(created.size(), stem.size() + 2) << created;
    ASSERT_EQ(created.compare(0, stem.size(), stem), 0) << created;
    made.push_back(created);
  }
  std::vector<std::string> sorted = made;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, equal names would be neighbours, so finding no such pair proves them all
  // different.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // A taken name must neither be returned nor have its file touched; opening it with truncation
  // would leave the content empty.
  for (const std::string& name : taken) {
    EXPECT_EQ(std::find(made.begin(), made.end(), name), made.end()) << name;
    std::ifstream in(fs::path(base::WindowsPath(name)), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "someone else's") << name;
  }
}

}  // namespace
