// The shared process runner, with the ordinary programs of a Debian system
// as children: what every suite relies on when it runs the real executable.
#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ProcessOptions;
using testsupport::RunProcess;

class ProcessRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ox-process-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// More standard input than a pipe holds, fed while the child writes it back:
// neither side may wait for the other.
TEST_F(ProcessRunner, LargeStandardInputIsFedWhileTheOutputIsRead) {
  ProcessOptions options;
  for (int i = 0; options.stdin_text.size() < (1u << 20); ++i) options.stdin_text += "line " + std::to_string(i) + "\n";
  const auto r = RunProcess({"cat"}, options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(r.out == options.stdin_text) << r.out.size() << " bytes back of " << options.stdin_text.size();
}

// A child that ends without reading its input: the write fails, the test
// process is not killed by SIGPIPE, and the child keeps the default
// disposition of SIGPIPE (the runner changes none).
TEST_F(ProcessRunner, AChildThatReadsNoInputEndsTheRunCleanly) {
  ProcessOptions options;
  options.stdin_text.assign(4u << 20, 'x');
  const auto r = RunProcess({"sh", "-c", "grep SigIgn /proc/self/status"}, options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // SIGPIPE is signal 13: bit 12 of the ignored-signal mask.
  const unsigned long ignored = std::stoul(r.out.substr(r.out.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ul << (SIGPIPE - 1)), 0ul) << r.out;
}

TEST_F(ProcessRunner, EnvironmentChangesAndACleanEnvironment) {
  ::setenv("OX_PROCESS_TEST_KEPT", "kept", 1);
  ::setenv("OX_PROCESS_TEST_GONE", "gone", 1);
  ProcessOptions options;
  options.env = {{"OX_PROCESS_TEST_NEW", "new"}, {"OX_PROCESS_TEST_GONE", std::nullopt}};
  auto r = RunProcess({"/usr/bin/env"}, options);
  EXPECT_NE(r.out.find("OX_PROCESS_TEST_KEPT=kept\n"), std::string::npos);
  EXPECT_NE(r.out.find("OX_PROCESS_TEST_NEW=new\n"), std::string::npos);
  EXPECT_EQ(r.out.find("OX_PROCESS_TEST_GONE"), std::string::npos);

  options.clear_env = true;
  r = RunProcess({"/usr/bin/env"}, options);
  EXPECT_EQ(r.out, "OX_PROCESS_TEST_NEW=new\n");
  ::unsetenv("OX_PROCESS_TEST_KEPT");
  ::unsetenv("OX_PROCESS_TEST_GONE");
}

TEST_F(ProcessRunner, DirectoryAndExitStatusAndStandardError) {
  ProcessOptions options;
  options.cwd = dir_.string();
  const auto r = RunProcess({"sh", "-c", "pwd; echo oops >&2; exit 7"}, options);
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, fs::canonical(dir_).string() + "\n");
  EXPECT_EQ(r.err, "oops\n");
}

// A child that leaves a process behind holding its output open: the run ends
// with the child, not with the process it left.
TEST_F(ProcessRunner, TheRunEndsWithTheChildNotWithWhatItLeftBehind) {
  const auto r = RunProcess({"sh", "-c", "sleep 5 & echo started"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "started\n");
  EXPECT_LT(r.wall, 3s);
}

TEST_F(ProcessRunner, TimeOutKillsTheChildAndItsGroup) {
  ProcessOptions options;
  options.timeout = 300ms;
  const auto r = RunProcess({"sh", "-c", "sleep 20 & sleep 20"}, options);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_LT(r.wall, 5s);
}

TEST_F(ProcessRunner, ASignalOnceTheConditionHolds) {
  const fs::path flag = dir_ / "ready";
  ProcessOptions options;
  options.send_signal_when = [&] { return fs::exists(flag); };
  options.signal_number = SIGTERM;
  const auto r = RunProcess({"sh", "-c", "touch '" + flag.string() + "'; exec sleep 20"}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGTERM);
  ASSERT_TRUE(r.signal_to_exit.has_value());
  EXPECT_LT(*r.signal_to_exit, 3s);
  EXPECT_LE(*r.signal_to_exit, r.wall);

  options.send_signal_when = [] { return false; };
  const auto quiet = RunProcess({"true"}, options);
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_FALSE(quiet.signal_to_exit.has_value());
}

// A write past the limit fails with EFBIG instead of killing the child.
TEST_F(ProcessRunner, FileSizeLimitFailsTheWrite) {
  ProcessOptions options;
  options.file_size_limit = 1000;
  options.cwd = dir_.string();
  const auto r = RunProcess({"sh", "-c", "head -c 5000 /dev/zero > big"}, options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.exit_status, 0);
  EXPECT_EQ(fs::file_size(dir_ / "big"), 1000u);
}

TEST_F(ProcessRunner, StandardOutputToAFileAndMeasures) {
  ProcessOptions options;
  options.stdout_path = "/dev/full";
  const auto full = RunProcess({"sh", "-c", "echo x"}, options);
  EXPECT_NE(full.exit_status, 0);
  EXPECT_EQ(full.out, "");

  const auto r = RunProcess({"true"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_GT(r.max_rss_kib, 0);
  EXPECT_GT(r.wall.count(), 0);
}

// As root, uid runs the child as that user with the group of the same number
// and no supplementary groups.
TEST_F(ProcessRunner, RunsAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to change the user";
  ProcessOptions options;
  options.uid = 65534;  // nobody
  const auto r = RunProcess({"sh", "-c", "id -u; id -g; id -G"}, options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "65534\n65534\n65534\n");
}

TEST_F(ProcessRunner, AProgramThatCannotBeRunIsStatus127) {
  const auto r = RunProcess({(dir_ / "no-such-program").string()});
  EXPECT_EQ(r.exit_status, 127);
}

TEST_F(ProcessRunner, BackgroundProcessLinesAndStop) {
  testsupport::BackgroundProcess p({"sh", "-c", "echo one; echo two; exec sleep 20"});
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.ReadLine(5s), "one");
  EXPECT_EQ(p.ReadLine(5s), "two");
  EXPECT_EQ(p.ReadLine(100ms), std::nullopt);
  int signal_number = 0;
  EXPECT_EQ(p.Stop(SIGTERM, 5s, &signal_number), -1);
  EXPECT_EQ(signal_number, SIGTERM);
}

}  // namespace
