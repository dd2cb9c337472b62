// The real ox-cli listing many slow pages with its standard error on a
// pseudo-terminal and its standard output in a pipe: one line counts the
// records received so far, rewritten in place, erased before anything else
// reaches the terminal; a fast listing, a piped standard error and a trace on
// the terminal show none of it, and standard output is the same bytes in
// every case.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct PtyErrRun {
  int exit_status = -1;  // -1: did not end by itself in time
  std::string out;       // standard output, a pipe
  std::string terminal;  // everything written to the terminal, as sent
};

// Runs ox-cli with standard error on a new pseudo-terminal of 80 columns
// (its controlling terminal), standard output into a pipe and standard input
// from /dev/null.
PtyErrRun RunWithErrOnTerminal(const std::map<std::string, std::optional<std::string>>& env,
                               const std::vector<std::string>& args) {
  std::vector<std::string> command{e2e::CliProgram()};
  command.insert(command.end(), args.begin(), args.end());
  const testsupport::Launch launch(command, env);

  PtyErrRun run;
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty";
    return run;
  }
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::close(out_pipe[0]);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(slave, 2);
    for (int fd : {null_in, out_pipe[1], slave}) {
      if (fd > 2) ::close(fd);
    }
    ::execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(out_pipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool exited = false;
  bool out_open = true;
  bool term_open = true;
  while (std::chrono::steady_clock::now() < deadline && (out_open || term_open || !exited)) {
    struct pollfd p[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {term_open ? master : -1, POLLIN, 0}};
    ::poll(p, 2, 20);
    char buf[4096];
    if (out_open && (p[0].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
      if (n > 0) {
        run.out.append(buf, static_cast<size_t>(n));
      } else {
        out_open = false;
      }
    }
    if (term_open && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        run.terminal.append(buf, static_cast<size_t>(n));
      } else if (exited) {
        term_open = false;  // EIO once the child has gone and the terminal is drained
      }
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    // The terminal stays open for reading until every writer has gone; once
    // the child has exited, a quiet terminal is drained.
    if (exited && term_open && p[1].revents == 0) term_open = false;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exit_status = WEXITSTATUS(status);
  }
  ::close(master);
  ::close(out_pipe[0]);
  return run;
}

// What a terminal shows after the text: a carriage return goes back to the
// start of the line, later characters overwrite earlier ones, a line feed
// ends the line (the terminal turns it into CR LF). Trailing blanks are
// dropped from every line.
std::string Screen(const std::string& text) {
  std::vector<std::u32string> lines(1);
  size_t column = 0;
  // Characters are taken as UTF-8 sequences, one column each (enough for the
  // English texts compared here).
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      column = 0;
      ++i;
      continue;
    }
    if (c == '\n') {
      lines.emplace_back();
      column = 0;
      ++i;
      continue;
    }
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += len;
    auto& line = lines.back();
    if (line.size() <= column) line.resize(column + 1, U' ');
    line[column++] = cp;
  }
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n) {
    auto line = lines[n];
    while (!line.empty() && line.back() == U' ') line.pop_back();
    for (char32_t cp : line) {
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    if (n + 1 < lines.size()) out += '\n';
  }
  return out;
}

// The counts the progress line showed, in order.
std::vector<int> CountsShown(const std::string& terminal, const std::string& noun) {
  std::vector<int> counts;
  const std::regex shown("\r([0-9]+) " + noun + " so far\xE2\x80\xA6");
  for (std::sregex_iterator it(terminal.begin(), terminal.end(), shown), end; it != end; ++it) {
    counts.push_back(std::stoi((*it)[1].str()));
  }
  return counts;
}

class ListingProgress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(std::vector<std::string>{"--deterministic"}); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    nlohmann::json doc;
    doc["gateways"] = {{{"account", "acct-demo"}, {"name", "gw"}, {"count", 30}, {"location", "us-south"}}};
    nlohmann::json connections = nlohmann::json::array();
    for (int i = 1; i <= 22; ++i) {
      connections.push_back({{"gateway_name", "gw-1"},
                             {"name", "c" + std::to_string(i)},
                             {"network_id", "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:v" + std::to_string(i)}});
    }
    doc["connections"] = connections;
    const auto stored = emu_->Seed(doc);
    gateway_ = stored.at("gateways").at(0).at("id").get<std::string>();
    emu_->SetPageSize(5);
  }

  // Every page of what path starts with answered after `ms` milliseconds.
  void SlowPages(const std::string& path, int ms) {
    emu_->QueueFault({{"path", path}, {"kind", "delay"}, {"delay_ms", ms}, {"count", 0}});
  }

  std::map<std::string, std::optional<std::string>> Env() {
    auto env = home_.env();
    env["SKYLOOM_COLOR"] = "false";
    return env;
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
  std::string gateway_;
};

std::unique_ptr<e2e::Emulator> ListingProgress::emu_;

TEST_F(ListingProgress, SlowListingCountsOnTheTerminalErasesItAndLeavesStandardOutputAlone) {
  struct Case {
    const char* noun;
    std::vector<std::string> args;
    std::string path;
    int total;
  };
  const Case cases[] = {
      {"gateways", {"gateways"}, "/v1/ostrel_gateways", 30},
      {"gateways", {"gateways", "--output", "json"}, "/v1/ostrel_gateways", 30},
      {"connections", {"connections", gateway_}, "/v1/ostrel_gateways/" + gateway_ + "/connections", 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto piped = home_.Run(c.args);
    ASSERT_EQ(piped.exit_status, 0) << piped.err;

    SlowPages(c.path, 250);
    const auto r = RunWithErrOnTerminal(Env(), c.args);
    const auto piped_slow = home_.Run(c.args);
    emu_->ClearFaults();

    EXPECT_EQ(r.exit_status, 0) << r.terminal;
    EXPECT_EQ(r.out, piped.out) << "standard output is the same bytes";
    EXPECT_EQ(piped_slow.out, piped.out);
    EXPECT_EQ(piped_slow.err, "") << "nothing on a piped standard error";

    // Shown once about half a second had passed, then updated as pages came
    // (five records each); never for the last page.
    const auto counts = CountsShown(r.terminal, c.noun);
    ASSERT_FALSE(counts.empty()) << r.terminal;
    EXPECT_GE(counts.front(), 5);
    EXPECT_LT(counts.back(), c.total);
    for (size_t i = 0; i < counts.size(); ++i) {
      EXPECT_EQ(counts[i] % 5, 0) << r.terminal;
      if (i > 0) {
        EXPECT_EQ(counts[i], counts[i - 1] + 5) << r.terminal;
      }
    }
    EXPECT_GE(counts.size(), 2u) << "updated in place\n" << r.terminal;
    // Nothing else went to the terminal, and it was erased: the screen is blank.
    EXPECT_EQ(Screen(r.terminal), "") << r.terminal;
    EXPECT_THAT(r.terminal, Not(HasSubstr("\n")));
  }
}

TEST_F(ListingProgress, TheLocationsCountToo) {
  // The service's four locations, one a page.
  emu_->SetPageSize(1);
  const auto piped = home_.Run({"locations"});
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  SlowPages("/v1/locations", 300);
  const auto r = RunWithErrOnTerminal(Env(), {"locations"});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 0) << r.terminal;
  EXPECT_EQ(r.out, piped.out);
  const auto counts = CountsShown(r.terminal, "locations");
  ASSERT_FALSE(counts.empty()) << r.terminal;
  EXPECT_LT(counts.back(), 4) << "never for the last page";
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[i - 1] + 1) << r.terminal;
  EXPECT_EQ(Screen(r.terminal), "") << r.terminal;
}

TEST_F(ListingProgress, ErasedBeforeAFailureIsWritten) {
  // Four slow pages, then a failure of the fifth.
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "delay"}, {"delay_ms", 250}, {"count", 4}});
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 500}});
  const auto r = RunWithErrOnTerminal(Env(), {"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 1) << r.terminal;
  EXPECT_FALSE(CountsShown(r.terminal, "gateways").empty()) << r.terminal;
  EXPECT_EQ(Screen(r.terminal), "FAILED\nFailed to list gateways.\n\n") << r.terminal;
  EXPECT_THAT(r.out, HasSubstr("FAILED\nError code: internal_error\n"));
}

TEST_F(ListingProgress, NotShownForAFastListingOrWhenTheTraceWritesToTheTerminal) {
  {
    // Two pages, the first one in well under half a second.
    emu_->SetPageSize(15);
    const auto r = RunWithErrOnTerminal(Env(), {"gateways"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.terminal, "") << "a fast listing never flickers";
    EXPECT_EQ(r.out, home_.Run({"gateways"}).out);
  }
  {
    SlowPages("/v1/ostrel_gateways", 250);
    auto env = Env();
    env["SKYLOOM_TRACE"] = "true";
    const auto r = RunWithErrOnTerminal(env, {"gateways"});
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_THAT(r.terminal, HasSubstr("REQUEST:"));
    EXPECT_THAT(r.terminal, Not(HasSubstr("so far")));
  }
}

TEST_F(ListingProgress, TranslatedForTheHostsLocale) {
  home_.LoginAt(*emu_, "demo-key", "Demo Account", "de_DE");
  SlowPages("/v1/ostrel_gateways", 250);
  const auto r = RunWithErrOnTerminal(Env(), {"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 0) << r.terminal;
  EXPECT_TRUE(std::regex_search(r.terminal, std::regex("\rBisher [0-9]+ Gateways\xE2\x80\xA6"))) << r.terminal;
  EXPECT_EQ(Screen(r.terminal), "");
}

}  // namespace
