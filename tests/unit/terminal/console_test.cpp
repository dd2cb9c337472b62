// The UI against real descriptors: answers piped on standard input, hidden
// input on a pseudo-terminal, and the colour decision, each in a child
// process that owns its standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/terminal/color.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/ui.h"

namespace {

using namespace sdk::terminal;
using namespace std::chrono_literals;

// Runs body in a child process; its return value is the exit status.
pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit ends the child here, so it neither goes on into the remaining tests nor flushes stdio
  // buffers copied from the parent.
  if (pid == 0) ::_exit(body());
  return pid;
}

// Exit status of the child, or -1 when it did not exit normally in time (it is then killed).
int WaitExit(pid_t pid, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, which lets the loop watch the
  // deadline between naps of 5 ms.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  // A child ended by a signal gives -1, so callers can tell it from one that handled the signal
  // and exited by itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what is available on fd until `until` appears, the writer closes, or time runs out.
std::string ReadFor(int fd, std::chrono::milliseconds limit, const std::string& until = "") {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // With an empty `until` there is no marker to look for, and only a closed writer or the time
    // limit ends the loop.
    if (!until.empty() && got.find(until) != std::string::npos) break;
    struct pollfd p {fd, POLLIN, 0};
    // Short waits of 20 ms bring the loop back to its deadline check even when nothing arrives.
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // Zero is end of file on a pipe. PtyTest holds the slave side open itself, so reads from its
    // master see no end when the child exits and run until the marker or the limit.
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Drops carriage returns, because the terminal's output processing turns "\n" into "\r\n":
// "OK\r\n" read from the master becomes "OK\n".
std::string Transcript(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != '\r') out += c;
  }
  return out;
}

// --- Answers piped on standard input ---------------------------------------

TEST(PipedInputTest, ConfirmReadsStandardInputThroughAPipe) {
  struct Case {
    std::string input;
    int status;  // 0 no, 1 yes, 2 not a yes/no answer, 3 could not read
    std::string transcript;
  };
  // Answers are trimmed and matched without regard to case, so " YES " is a yes and is shown as
  // "YES". A last line without its line feed is not accepted: "y" alone ends as EOF and is missing
  // from the transcript.
  const Case cases[] = {
      {"y\n", 1, "Continue?> y\n"},
      {"\n", 0, "Continue?> \n"},
      {" YES \n", 1, "Continue?> YES\n"},
      {"ok\n", 2, "Continue?> ok\n"},
      {"y", 3, "Continue?> \n"},
  };
  for (const auto& c : cases) {
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    // The few bytes fit in the pipe's buffer, so writing before there is a reader does not block.
    // The write end is closed before the fork, so the child does not inherit it and meets end of
    // file after the input.
    ASSERT_EQ(::write(in[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    ::close(in[1]);
    const pid_t pid = Spawn([&] {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      // Changes only the child's copy of the switch, so nothing has to be restored in the test
      // process.
      SetNoColor(true);
      auto [yes, err] = NewStdUI()->Confirm("Continue?");
      if (!err) return yes ? 1 : 0;
      if (err->Message() == "input must be 'y', 'n', 'yes' or 'no'") return 2;
      if (err->Message() == "Could not read from input: EOF") return 3;
      return 4;
    });
    ::close(in[0]);
    ::close(out[1]);
    // The parent has closed its own copy of the write end, so this returns at end of file once the
    // child exits, well before the limit.
    const std::string got = ReadFor(out[0], 5s);
    ::close(out[0]);
    EXPECT_EQ(WaitExit(pid), c.status) << c.input;
    EXPECT_EQ(got, c.transcript) << c.input;
  }
}

// Three prompts share one reader over input that is all there from the start, so whatever is read
// beyond one line must still be available to the next prompt.
TEST(PipedInputTest, OneAnswerPerLineAcrossPrompts) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const std::string input = "gw-name\n2\nn\n";
  ASSERT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  FdReader reader(in[0]);
  StringWriter out;
  StringWriter err;
  // This test runs in the test process itself and has no fixture, so it saves and restores the
  // switch by hand.
  const bool saved = NoColor();
  SetNoColor(true);
  auto ui = NewUI(reader, out, err);
  EXPECT_EQ(ui->Ask("Name").value, "gw-name");
  // The menu counts from 1 but the result is an index from 0: typing 2 picks "local", index 1.
  EXPECT_EQ(ui->SelectOne({"global", "local"}, "Routing").value, 1);
  // The default is true, so a false result can only come from the typed "n".
  auto [yes, cerr] = ui->ConfirmWithDefault(true, "Create?");
  EXPECT_FALSE(yes);
  EXPECT_EQ(cerr, nullptr);
  SetNoColor(saved);
  ::close(in[0]);
  EXPECT_EQ(out.str(), "Name> gw-name\nRouting\n1. global\n2. local\nEnter a number> 2\nCreate?> n\n");
}

// --- Hidden input on a pseudo-terminal ------------------------------------

// A child process whose standard streams are the slave side of a
// pseudo-terminal; the test keeps both sides open to talk and to inspect
// the terminal mode.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // Taken before any child runs; SameMode compares against it later.
    ASSERT_EQ(::tcgetattr(slave_, &initial_), 0);
    ASSERT_TRUE(initial_.c_lflag & ECHO) << "a new terminal echoes";
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
    if (report_ >= 0) ::close(report_);
  }

  // Starts body with the terminal as its controlling terminal and standard streams.
  // What it reports comes through report_.
  pid_t Start(const std::function<int(int report)>& body) {
    // A test may start several children in turn, so the pipe left from the previous one is closed
    // first.
    if (report_ >= 0) ::close(report_);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    // setsid must come before TIOCSCTTY, since only a session leader without a controlling
    // terminal can acquire one. Without that, Ctrl-C typed on the master would not send SIGINT to
    // the child.
    const pid_t pid = Spawn([&] {
      ::close(master_);
      ::close(pipe_fds[0]);
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave_, fd);
      return body(pipe_fds[1]);
    });
    ::close(pipe_fds[1]);
    // The parent's write end is closed by now, so reading report_ reaches end of file when the
    // child exits.
    report_ = pipe_fds[0];
    return pid;
  }

  // The mode belongs to the terminal and not to a descriptor, so the parent's slave_ shows what
  // the child has set.
  bool Echoing() {
    struct termios t;
    ::tcgetattr(slave_, &t);
    return t.c_lflag & ECHO;
  }

  // Waits until the child has switched echo off.
  bool WaitForQuiet() {
    // Gives up after 500 checks 10 ms apart, about 5 seconds.
    for (int k = 0; k < 500; ++k) {
      if (!Echoing()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Bytes written to the master arrive as keyboard input, so control characters take effect as if
  // typed. A failed assertion returns from this helper only, not from the calling test.
  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Compares the local and input flags only; the other parts of the mode are not checked.
  bool SameMode() {
    struct termios now;
    ::tcgetattr(slave_, &now);
    return now.c_lflag == initial_.c_lflag && now.c_iflag == initial_.c_iflag;
  }

  int master_ = -1;
  int slave_ = -1;
  // Read end of the current child's report pipe, or -1 before the first Start.
  int report_ = -1;
  // Also supplies the terminal's own end-of-file and interrupt characters to the tests that type
  // them.
  struct termios initial_;
};

// The password prompt of the child: reports the answer and whether echo was
// back on right after it.
int AskPassword(int report) {
  SetNoColor(true);
  auto [pw, err] = NewStdUI()->AskForPassword("Password");
  struct termios t;
  ::tcgetattr(STDIN_FILENO, &t);
  // The mode is read before this line is sent, so the report shows the state right after the
  // prompt returned. The answer is kept as received: "hunter2 " gives two spaces before "echo-on".
  const std::string line = (err ? "error:" + err->Message() : "answer:" + pw) +
                           ((t.c_lflag & ECHO) ? " echo-on" : " echo-off");
  if (::write(report, line.data(), line.size()) < 0) return 5;
  return 0;
}

TEST_F(PtyTest, HiddenAnswerIsNotEchoedAndTheModeComesBack) {
  const pid_t pid = Start(AskPassword);
  const std::string prompt = ReadFor(master_, 5s, "> ");
  EXPECT_EQ(Transcript(prompt), "Password> ");
  // Keys typed while echo is still on would show up in the output, so typing waits for the switch.
  ASSERT_TRUE(WaitForQuiet());
  Type("hunter2 \n");
  EXPECT_EQ(WaitExit(pid), 0);
  // The child's output stays readable after its exit because the test still holds the slave open.
  // For the same reason this read takes its full 300 ms.
  const std::string rest = ReadFor(master_, 300ms);
  EXPECT_EQ(rest.find("hunter2"), std::string::npos) << "echoed: " << rest;
  EXPECT_EQ(Transcript(rest), "\n") << "only the line feed after the answer";
  EXPECT_EQ(ReadFor(report_, 2s), "answer:hunter2  echo-on") << "untrimmed answer, echo restored";
  EXPECT_TRUE(SameMode());
}

TEST_F(PtyTest, EndOfInputBeforeAnyByteIsAnError) {
  const pid_t pid = Start(AskPassword);
  ReadFor(master_, 5s, "> ");
  ASSERT_TRUE(WaitForQuiet());
  // On an empty line the end-of-file character makes the pending read return zero bytes, which the
  // prompt must report as an error and not as an empty password.
  Type(std::string(1, initial_.c_cc[VEOF]));
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFor(report_, 2s), "error:Could not read from input: EOF echo-on");
  EXPECT_TRUE(SameMode());
}

TEST_F(PtyTest, InterruptOrTerminationRestoresTheModeAndExitsWithStatus2) {
  struct Case {
    const char* name;
    std::function<void(pid_t)> signal;
  };
  // The first case ignores the pid: the terminal itself turns the interrupt character into SIGINT
  // for its foreground process group. The second signals the child directly.
  const Case cases[] = {
      {"Ctrl-C typed on the terminal", [this](pid_t) { Type(std::string(1, initial_.c_cc[VINTR])); }},
      {"SIGTERM", [](pid_t pid) { ::kill(pid, SIGTERM); }},
  };
  for (const auto& c : cases) {
    const pid_t pid = Start(AskPassword);
    ReadFor(master_, 5s, "> ");
    ASSERT_TRUE(WaitForQuiet()) << c.name;
    Type("half");
    c.signal(pid);
    // Status 2 means that the child caught the signal and exited; dying from it would give -1.
    EXPECT_EQ(WaitExit(pid), 2) << c.name;
    EXPECT_TRUE(Echoing()) << c.name;
    EXPECT_TRUE(SameMode()) << c.name;
    // AskPassword reports only after the prompt returns, so an empty report shows that the process
    // ended inside it.
    EXPECT_EQ(ReadFor(report_, 200ms), "") << c.name << ": the prompt did not return";
    // Drains leftover output so that the next case waits for its own prompt.
    ReadFor(master_, 100ms);
  }
}

// --- Colour decision --------------------------------------------------------

TEST_F(PtyTest, ColourFollowsTheSettingElseTheConventionsElseTheTerminal) {
  struct Case {
    const char* name;
    // Variables set for the case; every other one of kNames is unset.
    std::vector<std::pair<const char*, const char*>> env;
    // Whether standard output is the pseudo-terminal (true) or a regular file (false).
    bool terminal;
    bool colour;
  };
  // All of these are unset in the child first, so the environment the tests run in cannot decide a
  // case.
  static constexpr const char* kNames[] = {"SKYLOOM_COLOR", "CERUVEX_COLOR", "NO_COLOR", "CLICOLOR_FORCE", "TERM"};
  // A non-empty setting skips the conventions even if its value is unknown: "auto" with NO_COLOR=1
  // is coloured on a terminal, whereas an empty setting lets NO_COLOR turn colour off.
  const Case cases[] = {
      {"true into a file", {{"SKYLOOM_COLOR", "true"}}, false, true},
      {"false on a terminal", {{"SKYLOOM_COLOR", "false"}}, true, false},
      {"unset on a terminal", {}, true, true},
      {"unset into a file", {}, false, false},
      {"legacy name", {{"CERUVEX_COLOR", "true"}}, false, true},
      {"empty counts as unset", {{"SKYLOOM_COLOR", ""}, {"CERUVEX_COLOR", "false"}}, true, false},
      {"other values fall back to the terminal", {{"SKYLOOM_COLOR", "yes"}}, false, false},
      // Without a setting of the host's, the common conventions.
      {"NO_COLOR on a terminal", {{"NO_COLOR", "1"}}, true, false},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, true, true},
      // Any value but the empty one counts, "0" and "false" too.
      {"NO_COLOR 0 on a terminal", {{"NO_COLOR", "0"}}, true, false},
      {"NO_COLOR false on a terminal", {{"NO_COLOR", "false"}}, true, false},
      {"NO_COLOR 0 beats CLICOLOR_FORCE", {{"NO_COLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, false, false},
      {"NO_COLOR beats CLICOLOR_FORCE", {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, false, false},
      {"CLICOLOR_FORCE into a file", {{"CLICOLOR_FORCE", "1"}}, false, true},
      {"CLICOLOR_FORCE 0", {{"CLICOLOR_FORCE", "0"}}, false, false},
      {"CLICOLOR_FORCE empty", {{"CLICOLOR_FORCE", ""}}, false, false},
      {"dumb terminal", {{"TERM", "dumb"}}, true, false},
      {"other terminal types", {{"TERM", "xterm-256color"}}, true, true},
      {"CLICOLOR_FORCE beats a dumb terminal", {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "yes"}}, true, true},
      // The host's setting wins over every convention, whatever its value.
      {"true beats NO_COLOR", {{"SKYLOOM_COLOR", "true"}, {"NO_COLOR", "1"}}, false, true},
      {"false beats CLICOLOR_FORCE", {{"SKYLOOM_COLOR", "false"}, {"CLICOLOR_FORCE", "1"}}, false, false},
      {"legacy true beats a dumb terminal", {{"CERUVEX_COLOR", "true"}, {"TERM", "dumb"}}, true, true},
      {"other value: the terminal, not NO_COLOR", {{"SKYLOOM_COLOR", "auto"}, {"NO_COLOR", "1"}}, true, true},
      {"empty setting: NO_COLOR applies", {{"SKYLOOM_COLOR", ""}, {"NO_COLOR", "1"}}, true, false},
  };
  // The process id keeps test runs going on at the same time from sharing a file.
  const auto file = std::filesystem::temp_directory_path() / ("ox-colour-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    // Output from an earlier case must not be taken for this one's.
    std::filesystem::remove(file);
    const pid_t pid = Spawn([&] {
      for (const char* name : kNames) ::unsetenv(name);
      for (const auto& [name, value] : c.env) ::setenv(name, value, 1);
      const int target = c.terminal ? slave_ : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(target, STDOUT_FILENO);
      // Comes after the environment and standard output are in place, since the decision depends
      // on both.
      InitColorSupport();
      auto ui = NewStdUI();
      ui->Ok();
      auto t = ui->Table({"ID"});
      t->Add({"gw1"});
      t->Print();
      // The two answers are separate: with TERM=dumb on a terminal, colours are off while
      // TerminalSupportsColors is still expected to be true.
      return ColorsEnabled() == c.colour && TerminalSupportsColors() == c.terminal ? 0 : 1;
    });
    EXPECT_EQ(WaitExit(pid), 0) << c.name;
    std::string written;
    if (c.terminal) {
      written = Transcript(ReadFor(master_, 300ms));
    } else {
      std::ifstream f(file, std::ios::binary);
      written.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The only column is also the last one, which is not padded to a common width, so "ID" and
    // "gw1" are both followed by just the three separating spaces.
    const std::string want = c.colour ? "\x1b[32;1mOK\x1b[0m\n\x1b[1mID\x1b[0m   \n\x1b[36;1mgw1\x1b[0m   \n"
                                      : "OK\nID   \ngw1   \n";
    EXPECT_EQ(written, want) << c.name;
  }
  std::filesystem::remove(file);
}

}  // namespace
