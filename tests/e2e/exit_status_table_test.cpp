// The README's table of exit statuses, tried case by case: every situation
// it names (each "; "-separated part of a row) is run against the real
// ox-cli and the emulator, and must end with the status of its row. A part
// without a case here, or a case whose part is gone from the README, fails
// the test, so the table and the program cannot drift apart.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One numbered row of the table, with its situations already split apart. Cases are matched to a
// part by its beginning, so the order of the parts does not matter.
struct TableRow {
  int status;
  std::vector<std::string> parts;
};

// "a; b (c; d); e" -> {"a", "b (c; d)", "e"}: parentheses and backticks
// protect their contents.
std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool code = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '`') code = !code;
    // Parentheses inside backticks are not counted, so a lone one in quoted code cannot upset the
    // depth.
    if (!code && c == '(') ++depth;
    if (!code && c == ')') --depth;
    // Only a semicolon followed by a space separates. One at the very end of the text, or with no
    // space after it, stays in its part.
    if (!code && depth == 0 && c == ';' && i + 1 < text.size() && text[i + 1] == ' ') {
      parts.push_back(current);
      current.clear();
      // Steps over the space as well, so the next part starts at its first letter; the prefix
      // matching in the test depends on that.
      ++i;
      continue;
    }
    current += c;
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Reads the table from the source tree at run time. A README that cannot be opened gives no rows,
// which the row count in the test turns into a failure.
std::vector<TableRow> ReadmeExitStatuses() {
  std::ifstream in(fs::path(OX_SOURCE_DIR) / "README.md");
  std::vector<TableRow> rows;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading switches the section on or off. A "### " line does not start with
    // "## ", so a subsection would not end it.
    if (line.rfind("## ", 0) == 0) in_section = line == "## Exit statuses";
    // The length test comes first, so back() is not called on an empty line.
    if (!in_section || line.size() < 6 || line.rfind("| ", 0) != 0 || line.back() != '|') continue;
    // The search starts after the leading bar. In "| 2 | wrong use |" it gives 3, so the status is
    // the one character at 2 and the text is the 9 characters from 6, without the closing " |".
    const size_t bar = line.find(" | ", 1);
    if (bar == std::string::npos) continue;
    const std::string status = line.substr(2, bar - 2);
    // Drops the heading row, whose first cell is not a number, and keeps std::stoi to digits only.
    if (status.empty() || status.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = line.substr(bar + 3, line.size() - bar - 3 - 2);
    rows.push_back({std::stoi(status), SplitParts(text)});
  }
  return rows;
}

class ExitStatusTable : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.LoginAt(emulator_, "demo-key");
    testsupport::ProcessResult create = home_.Run({"gateway-create", "--name", "kept", "--location", "us-south",
                                           "--output", "json"});
    // A fatal failure here also keeps the test body from running, so no case works with an empty
    // gateway id.
    ASSERT_EQ(create.exit_status, 0) << create.out << create.err;
    gateway_ = nlohmann::json::parse(create.out)["id"];
  }

  // Asks through a new ox-cli listing. A listing that itself fails counts as "not there", so the
  // checks that expect the gateway fail then too.
  bool GatewayExists() {
    testsupport::ProcessResult list = home_.Run({"gateways", "--output", "json"});
    return list.exit_status == 0 && list.out.find(gateway_) != std::string::npos;
  }

  e2e::Emulator emulator_{std::vector<std::string>{"--deterministic"}};
  e2e::OxHome home_;
  std::string gateway_;
};

// One way of meeting a situation of the table.
struct Case {
  const char* part;  // the start of the README's part that this case tries
  // Called only in the last loop of the test, once the whole list has been built.
  std::function<testsupport::ProcessResult()> run;
  // May be empty; then only the exit status is compared.
  std::function<void(const testsupport::ProcessResult&)> check;
};

// Checks both directions: each part must have a case, and each case must find its part and end
// with that row's status. The cases share one home and one emulator and run in list order, so a
// case that changes either must put it back before it returns.
TEST_F(ExitStatusTable, EveryCaseOfTheReadmeTableEndsWithItsRowsStatus) {
  const std::vector<TableRow> rows = ReadmeExitStatuses();
  ASSERT_EQ(rows.size(), 4u) << "the README has no exit-status table of four rows";

  const auto run = [this](std::vector<std::string> args, std::string input = "",
                          std::map<std::string, std::optional<std::string>> env = {}) {
    // Everything is captured by value, because the parameters of the outer lambda are gone by the
    // time the case runs.
    return [this, args, input, env] { return home_.Run(args, input, env); };
  };
  const auto out_has = [](std::string want) {
    return [want](const testsupport::ProcessResult& r) { EXPECT_THAT(r.out, HasSubstr(want)); };
  };
  const auto err_has = [](std::string want) {
    return [want](const testsupport::ProcessResult& r) { EXPECT_THAT(r.err, HasSubstr(want)); };
  };
  // Runs the command in a home whose host file says what `edit` makes of it.
  const auto with_config = [this](std::function<void(nlohmann::ordered_json&)> edit, std::vector<std::string> args) {
    return [this, edit, args] {
      // Read when the case runs, not when the list is built, so it holds the login as the earlier
      // cases left it.
      const nlohmann::ordered_json saved = home_.ReadHostConfig();
      nlohmann::ordered_json changed = saved;
      edit(changed);
      home_.WriteHostConfig(changed);
      testsupport::ProcessResult r = home_.Run(args);
      // Puts the login back for the cases that follow.
      home_.WriteHostConfig(saved);
      return r;
    };
  };
  const auto declined = [this](const testsupport::ProcessResult& r) {
    EXPECT_THAT(r.out, HasSubstr("Aborted."));
    EXPECT_TRUE(GatewayExists());
  };

  const std::vector<Case> cases = {
      {"success", run({"locations"}), out_has("us-south")},
      {"help (", run({"help"}), out_has("COMMANDS:")},
      {"help (", run({"gateways", "-h"}), out_has("USAGE:")},
      {"help (", run({}), out_has("COMMANDS:")},
      {"the metadata request", run({"SendMetadata"}), out_has("\"Name\":\"ox-cli\"")},
      {"a deletion declined", run({"gateway-delete", gateway_}, "n\n"), declined},
      {"a deletion declined", run({"gateway-delete", gateway_}, "no\n"), declined},
      {"a deletion declined", run({"gateway-delete", gateway_}, "\n"), declined},

      {"the service refused the command", run({"gateway", "no-such-gateway"}), out_has("FAILED")},
      {"a network or time-out error", run({"gateways"}, "", {{"SKYLOOM_OX_API_ENDPOINT", "http://127.0.0.1:1"}}),
       out_has("FAILED")},
      {"a network or time-out error",
       [&] {
         // The answer is held back for 4 s while the client may wait only 1 s, so the client gives
         // up first.
         emulator_.QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "delay"}, {"delay_ms", 4000}});
         testsupport::ProcessResult r = home_.Run({"gateways"}, "", {{"SKYLOOM_HTTP_TIMEOUT", "1"}});
         // Without this a leftover delay could reach a later case.
         emulator_.ClearFaults();
         return r;
       },
       out_has("FAILED")},
      {"not logged in", with_config([](auto& c) { c["IAMToken"] = ""; c["IAMRefreshToken"] = ""; }, {"gateways"}),
       out_has("Not logged in. Use 'skyloom login' to log in.")},
      {"a cloud other than the public one", with_config([](auto& c) { c["CloudType"] = "dedicated"; }, {"gateways"}),
       out_has("The operation is only supported in Quorvel public cloud.")},
      {"an invalid `--routing` value", run({"gateway-update", gateway_, "--routing", "sideways"}),
       out_has("FAILED")},
      {"a confirmation answered with something other", run({"gateway-delete", gateway_}, "maybe\n"),
       [&](const testsupport::ProcessResult&) { EXPECT_TRUE(GatewayExists()); }},
      {"standard output that cannot be written",
       [this] {
         testsupport::ProcessOptions options;
         options.env = home_.env();
         // With "sh -c", the argument after the script becomes $0, so the program's path needs no
         // quoting inside the script. exec makes the reported status that of ox-cli itself, and
         // writes to /dev/full fail as on a full disk.
         return testsupport::RunProcess({"/bin/sh", "-c", "exec \"$0\" locations >/dev/full", OX_CLI_PATH}, options);
       },
       nullptr},
      {"an unexpected failure inside a command",
       [this] {
         // The renewal takes its turn on the lock beside the host file;
         // a directory there is found only inside the command.
         emulator_.ExpireTokens();
         fs::create_directory(home_.dir() / "config.json.lock");
         testsupport::ProcessResult r = home_.Run({"gateways"});
         fs::remove(home_.dir() / "config.json.lock");
         // The tokens were expired above, so the later cases need a new login.
         home_.LoginAt(emulator_, "demo-key");
         return r;
       },
       err_has("configuration error: ")},
      {"`help` for an unknown command", run({"help", "nosuch"}), err_has("'nosuch' is not a registered command")},

      {"wrong use of a command", run({"gateway"}), err_has("FAILED")},
      {"wrong use of a command", run({"gateway-create", "--name", "x"}), err_has("FAILED")},
      {"a flag the command does not know", run({"gateways", "--bogus"}),
       [](const testsupport::ProcessResult& r) {
         EXPECT_THAT(r.out, HasSubstr("Incorrect Usage"));
         EXPECT_THAT(r.out, ::testing::EndsWith("FAILED\n"));
       }},
      {"a configuration file or directory the plug-in cannot use",
       [this] {
         fs::permissions(home_.dir(), fs::perms::all);
         testsupport::ProcessResult r = home_.Run({"gateways"});
         // Back to access for the owner alone, as the following cases use the same directory.
         fs::permissions(home_.dir(), fs::perms::owner_all, fs::perm_options::replace);
         return r;
       },
       err_has("configuration error: ")},
      {"a configuration file or directory the plug-in cannot use",
       [this] {
         const fs::path file = home_.ConfigFile();
         // Must be read before the file is replaced by a directory of the same name.
         const nlohmann::ordered_json saved = home_.ReadHostConfig();
         fs::remove(file);
         fs::create_directory(file);
         testsupport::ProcessResult r = home_.Run({"gateways"});
         // The directory has to go first, or the host file could not be written in its place.
         fs::remove(file);
         home_.WriteHostConfig(saved);
         return r;
       },
       err_has("configuration error: ")},

      {"an unknown command name", run({"nosuch"}), err_has("No help topic for 'nosuch'")},
  };

  // Every part of the table has a case.
  for (const TableRow& row : rows) {
    for (const std::string& part : row.parts) {
      bool tried = false;
      // rfind with position 0 matches only at the start, so this asks whether the part begins with
      // the case's text.
      for (const Case& c : cases) tried = tried || part.rfind(c.part, 0) == 0;
      EXPECT_TRUE(tried) << "no case tries \"" << part << "\" (status " << row.status << ")";
    }
  }
  // Every case meets its part's status.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    // If a case's text began parts in several rows, the last row would win, so it must be long
    // enough to fit one row only.
    std::optional<int> documented;
    for (const TableRow& row : rows)
      for (const std::string& part : row.parts)
        if (part.rfind(c.part, 0) == 0) documented = row.status;
    // Fatal, as there is no status to compare with; the cases after it are not run.
    ASSERT_TRUE(documented.has_value()) << "the README's table no longer names this case";
    const testsupport::ProcessResult r = c.run();
    EXPECT_EQ(r.exit_status, *documented) << r.out << r.err;
    if (c.check) c.check(r);
  }
}

}  // namespace
