// The real ox-cli on a pseudo-terminal, as a user at a console meets it:
// colour sequences appear on a terminal unless SKYLOOM_COLOR says "false"
// (or, without it, NO_COLOR or a dumb terminal), and into a pipe only when
// SKYLOOM_COLOR says "true" (or, without it, CLICOLOR_FORCE); a
// confirmation typed at the terminal is shown once (by the terminal's own
// echo), while a piped answer is written back by the program so that a
// transcript shows it.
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
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;
using e2e::Emulator;
using e2e::OxHome;

struct TerminalRun {
  int exit_status = -1;  // -1: killed after the time limit
  std::string transcript;  // everything the terminal showed, carriage returns removed
};

// Runs ox-cli with args on a new pseudo-terminal (its controlling terminal
// and all three standard streams). When `answer_after` appears on the
// terminal, `answer` is typed.
TerminalRun RunOnTerminal(const std::map<std::string, std::optional<std::string>>& env,
                          const std::vector<std::string>& args, const std::string& answer_after = "",
                          const std::string& answer = "") {
  // The child's environment and arguments, made before the fork.
  std::vector<std::string> command{e2e::CliProgram()};
  command.insert(command.end(), args.begin(), args.end());
  const testsupport::Launch launch(command, env);

  TerminalRun run;
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty";
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    ::execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
    ::_exit(127);
  }
  ::close(slave);

  std::string raw;
  bool answered = answer_after.empty();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  int status = 0;
  bool exited = false;
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd p {master, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) raw.append(buf, static_cast<size_t>(n));
      if (n <= 0 && exited) break;  // EIO once the child has gone and the terminal is drained
    } else if (exited) {
      break;
    }
    if (!answered && raw.find(answer_after) != std::string::npos) {
      answered = true;
      if (::write(master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) ADD_FAILURE();
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exit_status = WEXITSTATUS(status);
  }
  ::close(master);
  for (char c : raw) {
    if (c != '\r') run.transcript += c;
  }
  return run;
}

class Terminal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = new Emulator({"--deterministic"}); }
  static void TearDownTestSuite() {
    delete emu_;
    emu_ = nullptr;
  }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    nlohmann::json doc;
    doc["gateways"] = nlohmann::json::array(
        {{{"account", "acct-demo"}, {"name", "edge"}, {"count", 1}, {"location", "us-south"}, {"global", false}}});
    const auto stored = emu_->Seed(doc);
    id_ = stored.at("gateways").at(0).at("id").get<std::string>();
  }

  static Emulator* emu_;
  OxHome home_;
  std::string id_;
};

Emulator* Terminal::emu_ = nullptr;

const std::string kGreenOk = "\x1b[32;1mOK\x1b[0m\n";
const std::string kCyan = "\x1b[36;1m";

TEST_F(Terminal, ColourOnATerminalUnlessSwitchedOffAndInAPipeOnlyWhenSwitchedOn) {
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    bool terminal;
    bool colour;
  };
  const Case cases[] = {
      {"unset on a terminal", std::nullopt, true, true},
      {"false on a terminal", "false", true, false},
      {"true into a pipe", "true", false, true},
      {"unset into a pipe", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    if (c.terminal) {
      auto env = home_.env();
      env["SKYLOOM_COLOR"] = c.setting;
      const auto r = RunOnTerminal(env, {"gateway", id_});
      EXPECT_EQ(r.exit_status, 0) << r.transcript;
      out = r.transcript;
    } else {
      const auto r = home_.Run({"gateway", id_}, "", {{"SKYLOOM_COLOR", c.setting}});
      EXPECT_EQ(r.exit_status, 0) << r.err;
      out = r.out;
    }
    ASSERT_NE(out.find(id_), std::string::npos) << out;
    if (c.colour) {
      EXPECT_NE(out.find(kGreenOk), std::string::npos) << out;
      EXPECT_NE(out.find(kCyan + "GatewayID\x1b[0m"), std::string::npos) << out;  // the first cell of a row
      EXPECT_NE(out.find(kCyan + id_ + "\x1b[0m"), std::string::npos) << out;      // the entity in the announcement
    } else {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    }
  }
}

// Without a colour setting from the host, the conventions of other console
// programs: NO_COLOR switches colour off, CLICOLOR_FORCE (not "0") on even
// into a pipe, a dumb terminal off; a host's setting always wins. Each row
// runs on a terminal and into a pipe.
TEST_F(Terminal, ColourConventionsApplyWhenTheHostSetsNoColour) {
  using Env = std::map<std::string, std::optional<std::string>>;
  struct Case {
    const char* name;
    Env env;
    bool on_terminal;  // colour expected on a terminal
    bool in_pipe;      // colour expected in a pipe
  };
  const Case cases[] = {
      {"NO_COLOR", {{"NO_COLOR", "1"}}, false, false},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, true, false},
      // Any value but the empty one counts, "0" and "false" too.
      {"NO_COLOR 0", {{"NO_COLOR", "0"}}, false, false},
      {"NO_COLOR false", {{"NO_COLOR", "false"}}, false, false},
      {"NO_COLOR a blank", {{"NO_COLOR", " "}}, false, false},
      {"NO_COLOR 0 before CLICOLOR_FORCE", {{"NO_COLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, false, false},
      {"CLICOLOR_FORCE", {{"CLICOLOR_FORCE", "1"}}, true, true},
      {"CLICOLOR_FORCE 0", {{"CLICOLOR_FORCE", "0"}}, true, false},
      {"CLICOLOR_FORCE empty", {{"CLICOLOR_FORCE", ""}}, true, false},
      {"NO_COLOR before CLICOLOR_FORCE", {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, false, false},
      {"TERM dumb", {{"TERM", "dumb"}}, false, false},
      {"TERM xterm", {{"TERM", "xterm"}}, true, false},
      {"CLICOLOR_FORCE before TERM dumb", {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "1"}}, true, true},
      {"SKYLOOM_COLOR true before NO_COLOR", {{"SKYLOOM_COLOR", "true"}, {"NO_COLOR", "1"}}, true, true},
      {"SKYLOOM_COLOR false before CLICOLOR_FORCE", {{"SKYLOOM_COLOR", "false"}, {"CLICOLOR_FORCE", "1"}}, false,
       false},
      {"CERUVEX_COLOR true before TERM dumb", {{"CERUVEX_COLOR", "true"}, {"TERM", "dumb"}}, true, true},
      {"SKYLOOM_COLOR of another value: the terminal decides",
       {{"SKYLOOM_COLOR", "auto"}, {"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}},
       true,
       false},
      {"SKYLOOM_COLOR empty counts as unset", {{"SKYLOOM_COLOR", ""}, {"NO_COLOR", "1"}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Env env = home_.env();
    for (const auto& [k, v] : c.env) env[k] = v;
    const auto tty = RunOnTerminal(env, {"gateway", id_});
    EXPECT_EQ(tty.exit_status, 0) << tty.transcript;
    ASSERT_NE(tty.transcript.find(id_), std::string::npos) << tty.transcript;
    EXPECT_EQ(tty.transcript.find(kGreenOk) != std::string::npos, c.on_terminal) << tty.transcript;
    EXPECT_EQ(tty.transcript.find('\x1b') != std::string::npos, c.on_terminal) << tty.transcript;

    const auto piped = home_.Run({"gateway", id_}, "", c.env);
    EXPECT_EQ(piped.exit_status, 0) << piped.err;
    ASSERT_NE(piped.out.find(id_), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find(kGreenOk) != std::string::npos, c.in_pipe) << piped.out;
    EXPECT_EQ(piped.out.find('\x1b') != std::string::npos, c.in_pipe) << piped.out;
  }
}

TEST_F(Terminal, ATypedAnswerIsShownOnceByTheTerminalAndAPipedOneByTheProgram) {
  const std::string question = "This will delete gateway " + id_ + " and cannot be undone. Continue [y/N] ?";
  auto env = home_.env();
  env["SKYLOOM_COLOR"] = "false";
  // Declined at the terminal: the terminal echoes the n, the program adds nothing.
  const auto no = RunOnTerminal(env, {"gateway-delete", id_}, "?> ", "n\n");
  EXPECT_EQ(no.exit_status, 0) << no.transcript;
  EXPECT_NE(no.transcript.find(question + "> n\n"), std::string::npos) << no.transcript;
  EXPECT_EQ(e2e::CountOf(no.transcript, "> n\nn\n"), 0u) << no.transcript;
  EXPECT_EQ(emu_->State().at("gateways").size(), 1u);

  // Piped: the program writes the answer after the prompt.
  const auto piped = home_.Run({"gateway-delete", id_}, " N \n");
  EXPECT_EQ(piped.exit_status, 0) << piped.err;
  EXPECT_NE(piped.out.find(question + "> N\n"), std::string::npos) << piped.out;

  // Accepted at the terminal.
  const auto yes = RunOnTerminal(env, {"gateway-delete", id_}, "?> ", "yes\n");
  EXPECT_EQ(yes.exit_status, 0) << yes.transcript;
  EXPECT_NE(yes.transcript.find(question + "> yes\n"), std::string::npos) << yes.transcript;
  EXPECT_EQ(e2e::CountOf(yes.transcript, "yes\n"), 1u) << yes.transcript;
  EXPECT_TRUE(emu_->State().at("gateways").empty()) << emu_->State().dump();
}

// Characters of ambiguous East Asian width (Greek alpha here) take two
// columns only on an East Asian terminal, which the process tells from the
// character type of its locale (LC_CTYPE here; the texts stay English).
TEST_F(Terminal, AmbiguousCharactersAreWideOnlyUnderAnEastAsianLocale) {
  std::string alphas;
  for (int k = 0; k < 5; ++k) alphas += "\xce\xb1";  // U+03B1: 5 columns, or 10 on an East Asian terminal
  const nlohmann::json page = {
      {"first", {{"href", emu_->base_url() + "/v1/locations?limit=50&version=2020-03-31"}}},
      {"limit", 50},
      {"total_count", 2},
      {"locations",
       {{{"name", alphas}, {"type", "region"}, {"billing_location", "us"}},
        {{"name", "abcdefghij"}, {"type", "region"}, {"billing_location", "eu"}}}}};
  struct Case {
    const char* ctype;
    size_t alpha_padding;  // blanks after the alphas: the column is 10 wide ("abcdefghij")
  };
  const Case cases[] = {{"en_US.UTF-8", 5 + 3}, {"ja_JP.UTF-8", 0 + 3}, {"zh_TW.UTF-8", 0 + 3}, {"C", 5 + 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ctype);
    emu_->QueueFault({{"method", "GET"}, {"path", "/v1/locations"}, {"status", 200}, {"text", page.dump()}});
    const auto r = home_.Run({"locations"}, "", {{"LC_CTYPE", c.ctype}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("\nLocation     Location Type   Billing Location   \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n" + alphas + std::string(c.alpha_padding, ' ') + "region          us   \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nabcdefghij   region          eu   \n"), std::string::npos) << r.out;
  }
}

}  // namespace
