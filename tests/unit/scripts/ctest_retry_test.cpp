// scripts/ctest-retry, the test run of scripts/test: real ctest on a small
// project whose tests fail the first time they run (by exit status or by
// time-out) and pass the second time, beside tests that always pass or
// always fail. The run keeps ctest's verdict; the tests that passed only when
// run again are named on the last line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

struct ToyTest {
  std::string name;
  enum { kPasses, kFails, kFailsOnce, kTimesOutOnce } behaviour;
};

struct Case {
  const char* what;
  std::vector<ToyTest> tests;
  int exit_status;
  std::string last_line;  // empty: no line naming tests run again
};

// A project of shell tests. A test that fails once leaves a mark in the build
// folder and passes when it finds it.
void WriteProject(const fs::path& dir, const std::vector<ToyTest>& tests) {
  std::ofstream cm(dir / "CMakeLists.txt");
  cm << "cmake_minimum_required(VERSION 3.16)\nproject(toy NONE)\nenable_testing()\n";
  for (const ToyTest& t : tests) {
    const std::string mark = (dir / ("seen-" + t.name)).string();
    std::string script;
    switch (t.behaviour) {
      case ToyTest::kPasses: script = "exit 0"; break;
      case ToyTest::kFails: script = "echo always; exit 1"; break;
      case ToyTest::kFailsOnce: script = "[ -e '" + mark + "' ] && exit 0; touch '" + mark + "'; exit 1"; break;
      case ToyTest::kTimesOutOnce: script = "[ -e '" + mark + "' ] && exit 0; touch '" + mark + "'; exec sleep 30"; break;
    }
    cm << "add_test(NAME " << t.name << " COMMAND sh -c \"" << script << "\")\n";
    if (t.behaviour == ToyTest::kTimesOutOnce) cm << "set_tests_properties(" << t.name << " PROPERTIES TIMEOUT 1)\n";
  }
}

std::string LastLine(const std::string& text) {
  std::string s = text;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST(CtestRetry, NamesTheTestsThatPassedOnlyWhenRunAgain) {
  const Case cases[] = {
      {"all pass the first time", {{"Suite.a", ToyTest::kPasses}, {"Suite.b", ToyTest::kPasses}}, 0, ""},
      {"two pass on the second run, by exit status and after a time-out",
       {{"Suite.once", ToyTest::kFailsOnce}, {"Suite.ok", ToyTest::kPasses}, {"Other.slow", ToyTest::kTimesOutOnce}},
       0,
       "ctest-retry: passed only on a second run: Suite.once, Other.slow"},
      {"a test that fails twice fails the run; the one run again is still named",
       {{"Suite.once", ToyTest::kFailsOnce}, {"Suite.broken", ToyTest::kFails}},
       8,
       "ctest-retry: passed only on a second run: Suite.once"},
      {"a test that fails twice is no test that passed again",
       {{"Suite.broken", ToyTest::kFails}, {"Suite.ok", ToyTest::kPasses}},
       8,
       ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fs::temp_directory_path() / ("ox-ctest-retry-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteProject(dir, c.tests);
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    // The outer ctest's settings must not reach the inner one.
    options.env = {{"CTEST_PARALLEL_LEVEL", std::nullopt}, {"CTEST_OUTPUT_ON_FAILURE", std::nullopt}};
    const auto configure = testsupport::RunProcess({"cmake", "-S", dir.string(), "-B", (dir / "b").string()}, options);
    ASSERT_EQ(configure.exit_status, 0) << configure.out << configure.err;
    options.cwd = (dir / "b").string();
    const auto r = testsupport::RunProcess({std::string(OX_SOURCE_DIR) + "/scripts/ctest-retry", "-j1"}, options);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out << r.err;
    // ctest's own report stays whole in the output.
    EXPECT_NE(r.out.find("tests passed"), std::string::npos) << r.out;
    if (c.last_line.empty()) {
      EXPECT_EQ(r.out.find("passed only on a second run"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(LastLine(r.out), c.last_line) << r.out;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
