/*
 * Runs the built ox-cli program as a child process and holds its output, error text and exit
 * status for SendMetadata to exact expectations; the last tests call the metadata records and the
 * command catalogue directly. The fixture gives the child an empty configuration directory and an
 * environment without locale variables, so that its document can be compared byte for byte with a
 * stored en_US one. Runs go through RunProcess with the fixture's options, except the one with a
 * closed standard output, which forks by hand from the same environment map.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "plugin/metadata/catalogue.h"
#include "sdk/plugin/plugin.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::RunProcess;

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error, so a caller has to check for that.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A throw-away configuration directory so that no user setting (such as a
// locale) leaks into the document.
class MetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("ox-meta-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    opts_.env["SKYLOOM_CONFIG_HOME"] = dir_.string();
    // An entry holding nullopt asks for the variable to be absent, which is not the same as
    // setting it to an empty string.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) opts_.env[v] = std::nullopt;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  ProcessOptions opts_;
};

TEST_F(MetadataTest, SendMetadataWritesTheWholeDocumentAndNothingElse) {
  const std::string want = ReadFile(fs::path(OX_SOURCE_DIR) / "tests/unit/plugin/testdata/metadata_en_US.json");
  // An unreadable file would otherwise show up as a puzzling mismatch against an empty text.
  ASSERT_FALSE(want.empty());
  auto first = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.out, want);  // no line feed after the closing brace
  EXPECT_EQ(first.err, "");
  // A second run catches content that varies from run to run, such as a time or the order of an
  // unordered container.
  auto second = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_EQ(second.out, first.out);
}

// Anything but the one exact argument is a command line: no arguments show
// the application help; a second argument or another letter case make
// "SendMetadata" an unknown command name.
TEST_F(MetadataTest, OnlyTheExactSingleArgumentIsAMetadataRequest) {
  // The expected help text says "skyloom ox", so the host's name is fixed here and not left to the
  // caller's environment.
  opts_.env["SKYLOOM_CLI"] = "skyloom";
  for (const char* v : {"SKYLOOM_TRACE", "CERUVEX_TRACE"}) opts_.env[v] = std::nullopt;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_begins;  // empty: nothing on standard output
    std::string err;
  };
  const Case cases[] = {
      {{}, 0, "NAME:\n   skyloom ox - Manage Ostrel Gateway service\nUSAGE:\n", ""},
      {{"SendMetadata", "x"}, 3, "", "No help topic for 'SendMetadata'\n"},
      {{"sendmetadata"}, 3, "", "No help topic for 'sendmetadata'\n"},
      {{"SENDMETADATA"}, 3, "", "No help topic for 'SENDMETADATA'\n"},
      {{"x", "SendMetadata"}, 3, "", "No help topic for 'x'\n"},
  };
  for (const auto& c : cases) {
    // The program path is argv[0], so the case with an empty list runs the program with no
    // arguments at all.
    std::vector<std::string> argv{OX_CLI_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = RunProcess(argv, opts_);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.out_begins.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      // With a start position of 0, rfind can match only at the beginning, which makes this a
      // prefix test; the rest of the help stays unchecked.
      EXPECT_EQ(r.out.rfind(c.out_begins, 0), 0u) << r.out;
    }
    EXPECT_EQ(r.out.find("\"Name\":\"ox-cli\""), std::string::npos);
  }
}

// Runs ox-cli SendMetadata with standard output closed; returns the exit
// status (128 + signal number when killed) and standard error.
std::pair<int, std::string> SendMetadataWithStdoutClosed(const std::map<std::string, std::optional<std::string>>& env) {
  // O_CLOEXEC closes both pipe ends at exec, but the copy dup2 puts on descriptor 2 does not
  // inherit the flag. The new program thus holds the write end only as its standard error.
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return {-1, ""};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // This runs in the child after the fork, so the test program's own environment stays as it
    // was.
    for (const auto& [k, v] : env) {
      if (v) {
        ::setenv(k.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(k.c_str());
      }
    }
    ::dup2(err_pipe[1], 2);
    ::close(1);
    ::execl(OX_CLI_PATH, OX_CLI_PATH, "SendMetadata", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  // The parent has closed its write end by now; while it held one, read would not report end of
  // file. Reading to the end before waitpid also keeps a child with more output than the pipe can
  // hold from blocking for good.
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = ::read(err_pipe[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 1 gives 1, a failed exec gives 127, and a death by SIGPIPE (13) would give 141,
  // so a killed child cannot pass for a reported failure.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
}

// A host reading a cut document must not be told all went well.
TEST_F(MetadataTest, FailedWriteIsReportedNotHidden) {
  // On Linux /dev/full opens normally and fails writes with ENOSPC, so the error arises at the
  // write and not at the open.
  opts_.stdout_path = "/dev/full";
  auto full = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_EQ(full.exit_status, 1);
  EXPECT_EQ(full.err, "ox-cli: could not write the metadata document: No space left on device\n");

  const auto [status, err] = SendMetadataWithStdoutClosed(opts_.env);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "ox-cli: could not write the metadata document: Bad file descriptor\n");
}

// The name comes first, then the aliases. The single alias counts only while the list is absent or
// empty: "gws" with the list b, c gives gateways, b, c.
TEST(MetadataRecords, NameAndAliases) {
  using List = std::optional<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string alias;
    List aliases;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"single alias", "gws", std::nullopt, {"gateways", "gws"}},
      {"neither", "", std::nullopt, {"gateways"}},
      {"empty list: the single alias", "gws", std::vector<std::string>{}, {"gateways", "gws"}},
      {"the list wins", "gws", std::vector<std::string>{"b", "c"}, {"gateways", "b", "c"}},
  };
  for (const auto& c : cases) {
    sdk::plugin::Command command;
    command.Name = "gateways";
    command.Alias = c.alias;
    command.Aliases = c.aliases;
    EXPECT_EQ(command.NameAndAliases(), c.want) << c.name;
  }

  sdk::plugin::Namespace ns;
  ns.Name = "ox";
  EXPECT_EQ(ns.NameAndAliases(), std::vector<std::string>{"ox"});
  ns.Aliases = std::vector<std::string>{"o"};
  EXPECT_EQ(ns.NameAndAliases(), (std::vector<std::string>{"ox", "o"}));
  sdk::plugin::PluginMetadata meta;
  meta.Name = "ox-cli";
  meta.Aliases = std::vector<std::string>{"ox"};
  EXPECT_EQ(meta.NameAndAliases(), (std::vector<std::string>{"ox-cli", "ox"}));
}

TEST(Catalogue, OrderFlagsAndAliases) {
  const auto cmds = plugin::metadata::GetCLICommands();
  std::vector<std::string> names;
  for (const auto& c : cmds) names.push_back(c.Name);
  const std::vector<std::string> want = {"connection",     "connection-approve", "connection-create", "connection-delete",
                                         "connection-reject", "connection-update", "connections",      "gateway",
                                         "gateway-create", "gateway-delete",     "gateway-update",    "gateways",
                                         "location",       "locations",          "help"};
  EXPECT_EQ(names, want);
  for (const auto& c : cmds) {
    ASSERT_EQ(c.Aliases.size(), 1u) << c.Name;
    EXPECT_EQ(c.Usage.rfind("${COMMAND_NAME} ox " + c.Name, 0), 0u) << c.Usage;
    for (const auto& f : c.Flags) EXPECT_NE(f.Name, "type") << c.Name;
  }
  const auto meta = plugin::metadata::GetPluginCommands();
  ASSERT_EQ(meta.size(), plugin::metadata::CommandTable().size());
  for (const auto& m : meta) {
    // The catalogue keeps the long and the short form in one string, so the comparison is with
    // "force, f" as a whole; it is the one flag that takes no value.
    for (const auto& f : m.Flags) EXPECT_EQ(f.HasValue, f.Name != "force, f") << m.Name << " " << f.Name;
  }
}

}  // namespace
