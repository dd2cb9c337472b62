#include "base/path.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, Clean) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"", "."},
      {".", "."},
      {"..", ".."},
      {"../..", "../.."},
      {"abc", "abc"},
      {"abc/", "abc"},
      {"abc//def//", "abc/def"},
      {"/", "/"},
      {"//abc//", "/abc"},
      {"abc/./def/.", "abc/def"},
      {"/./abc", "/abc"},
      {"abc/def/ghi/../jkl", "abc/def/jkl"},
      {"abc/def/..", "abc"},
      {"abc/def/../..", "."},
      {"abc/def/../../..", ".."},
      {"/abc/def/../../..", "/"},
      {"/../abc", "/abc"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"abc//./../def", "def"},
      {"/tmp/some//dir/", "/tmp/some/dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::path::Clean(c.in), c.want) << '"' << c.in << '"';
}

TEST(Path, JoinSkipsEmptyElementsAndCleans) {
  EXPECT_EQ(base::path::Join({"/home/u", ".skyloom"}), "/home/u/.skyloom");
  EXPECT_EQ(base::path::Join({"/tmp/some//dir/", "config.json"}), "/tmp/some/dir/config.json");
  EXPECT_EQ(base::path::Join({"/a/b", "../c"}), "/a/c");
  EXPECT_EQ(base::path::Join({"/a", "", "b"}), "/a/b");
  // An empty first element contributes nothing: the result is relative.
  EXPECT_EQ(base::path::Join({"", ".skyloom"}), ".skyloom");
  EXPECT_EQ(base::path::Join({"", "config.json"}), "config.json");
  EXPECT_EQ(base::path::Join({".", ".ceruvex", "config.json"}), ".ceruvex/config.json");
  EXPECT_EQ(base::path::Join({"", ""}), "");
  EXPECT_EQ(base::path::Join({}), "");
}

TEST(Path, DirAndBase) {
  struct Case {
    const char* in;
    const char* dir;
    const char* base;
  };
  const Case cases[] = {
      {"/home/u/.skyloom/config.json", "/home/u/.skyloom", "config.json"},
      {"config.json", ".", "config.json"},
      {"/config.json", "/", "config.json"},
      {"a/b/", "a/b", "b"},
      {"/", "/", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::path::Dir(c.in), c.dir) << c.in;
    EXPECT_EQ(base::path::Base(c.in), c.base) << c.in;
  }
}

}  // namespace
