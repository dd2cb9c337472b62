// The stand-in host `skyloom` driven as a person uses it: install the real
// ox-cli, log in at the emulator, run commands through `skyloom ox`, and
// check what the host leaves in its configuration directory.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/metadata/catalogue.h"
#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

#ifdef OX_HOST_PATH

namespace {

using e2e::Emulator;
using e2e::OxHome;
using testsupport::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string rather
// than an error, so a caller that parses the result fails in the parser, not here.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives every test its own emulator and its own home directory. Tests drive the host as a child
// process through Skyloom() and then look at its output, at the files under home_, or at the
// requests the emulator recorded. Because googletest builds a new fixture per test, a test that
// needs the plug-in or a session must set it up itself.
class HostSession : public ::testing::Test {
 protected:
  HostSession() {
    // The host, not the test, must give the plug-in its name and namespace.
    home_.env()["SKYLOOM_CLI"] = std::nullopt;
    home_.env()["SKYLOOM_PLUGIN_NAMESPACE"] = std::nullopt;
    // Token and API traffic both go to the same emulator, so its request log shows either kind.
    home_.env()["IAM_ENDPOINT"] = emulator_.base_url();
    home_.env()["SKYLOOM_OX_API_ENDPOINT"] = emulator_.base_url();
  }

  // Takes the arguments by value because the program path is put in front of them; a caller's
  // table row stays as it was. The environment is read from home_ on every call, so a change made
  // through home_.env() holds from the next run on.
  ProcessResult Skyloom(std::vector<std::string> args) {
    args.insert(args.begin(), OX_HOST_PATH);
    testsupport::ProcessOptions options;
    options.env = home_.env();
    return testsupport::RunProcess(args, options);
  }

  // An ASSERT in here returns from this helper alone, not from the test that called it. Callers
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, otherwise they would go on without a
  // plug-in or a session.
  void InstallAndLogin(const std::string& apikey = "demo-key") {
    ProcessResult install = Skyloom({"plugin", "install", e2e::CliProgram()});
    ASSERT_EQ(install.exit_status, 0) << install.out << install.err;
    ProcessResult login = Skyloom({"login", "--apikey", apikey, "-a", emulator_.base_url()});
    ASSERT_EQ(login.exit_status, 0) << login.out << login.err;
  }

  std::filesystem::path PluginsDir() const { return home_.dir() / "plugins"; }

  // Declared before home_, so it is built first and destroyed last.
  Emulator emulator_;
  OxHome home_;
};

TEST_F(HostSession, InstallRegistersTheNamespaceCommandsAndAliasesInTheHostsOwnFile) {
  ProcessResult install = Skyloom({"plugin", "install", e2e::CliProgram()});
  ASSERT_EQ(install.exit_status, 0) << install.err;

  // An absent or empty registry makes parse throw, which fails the test at this point.
  const auto registry = nlohmann::json::parse(ReadFile(PluginsDir() / "registry.json"));
  ASSERT_EQ(registry["plugins"].size(), 1u);
  const auto& plugin = registry["plugins"][0];
  EXPECT_EQ(plugin["name"], "ox-cli");
  EXPECT_EQ(plugin["version"], "0.3.0");
  EXPECT_EQ(plugin["namespaces"][0]["name"], "ox");
  const std::filesystem::path executable = plugin["executable"].get<std::string>();
  // The registered program must lie in the plug-in's own directory below plugins, not at the path
  // that was handed to install.
  EXPECT_EQ(executable.parent_path(), PluginsDir() / "ox-cli");
  EXPECT_TRUE(std::filesystem::is_regular_file(executable));
  bool found_gws = false;
  // The alias list is compared as a whole: an extra alias fails as well as a missing one. The flag
  // also stays false when there is no gateways command at all.
  for (const auto& c : plugin["commands"])
    if (c["name"] == "gateways") found_gws = c["aliases"] == nlohmann::json::array({"gws"});
  EXPECT_TRUE(found_gws) << plugin["commands"].dump();
  // The plug-in's own configuration file is not the registry.
  EXPECT_THAT(ReadFile(PluginsDir() / "ox-cli" / "config.json"), Not(HasSubstr("gateways")));
  // The keyword struct is needed because the function stat hides the type of the same name.
  struct stat st {};
  ASSERT_EQ(stat((PluginsDir() / "registry.json").c_str(), &st), 0);
  // 077 masks the permission bits of group and others. Mode 0600 gives 0 and passes; 0644 gives
  // 044 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u);

  ProcessResult help = Skyloom({"help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_THAT(help.out, HasSubstr("skyloom ox gateways, gws"));
  EXPECT_THAT(Skyloom({"plugin", "list"}).out, HasSubstr("ox-cli"));

  // Uninstalled, the namespace is gone.
  EXPECT_EQ(Skyloom({"plugin", "uninstall", "ox-cli"}).exit_status, 0);
  // With the namespace gone the host answers by itself, with status 1 and the message on standard
  // error.
  ProcessResult after = Skyloom({"ox", "gateways"});
  EXPECT_EQ(after.exit_status, 1);
  EXPECT_THAT(after.err, HasSubstr("'ox' is not a registered command"));
}

TEST_F(HostSession, InstallRefusesWhatIsNoUsablePlugin) {
  const std::filesystem::path dir = home_.dir() / "candidates";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    const char* script;  // empty: a file that is not executable
    const char* want;
  };
  // Each row breaks one requirement: the file must be executable, exit with 0, print a JSON
  // object, carry a name that stays inside the plug-in directory, list at least one command, and
  // keep off the namespaces the host uses itself.
  const Case cases[] = {
      {"not-executable", "", "is not an executable file"},
      {"fails", "#!/bin/sh\nexit 3\n", "exited with status 3"},
      {"not-json", "#!/bin/sh\necho hello\n", "not a JSON object"},
      {"escaping-name", "#!/bin/sh\necho '{\"Name\":\"../evil\",\"Namespaces\":[{\"Name\":\"ev\"}],"
                        "\"Commands\":[{\"Namespace\":\"ev\",\"Name\":\"x\"}]}'\n",
       "no usable \"Name\""},
      {"no-commands", "#!/bin/sh\necho '{\"Name\":\"p\",\"Namespaces\":[{\"Name\":\"p\"}],\"Commands\":[]}'\n",
       "no \"Commands\""},
      {"host-namespace", "#!/bin/sh\necho '{\"Name\":\"p\",\"Namespaces\":[{\"Name\":\"login\"}],"
                         "\"Commands\":[{\"Namespace\":\"login\",\"Name\":\"x\"}]}'\n",
       "host's own commands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before it is run. A file still open for writing can be refused by exec as busy.
    std::ofstream(path) << c.script;
    // Tests the first character of the script: an empty one is just the terminating zero, and its
    // file keeps the default mode without execute permission.
    if (*c.script) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ProcessResult r = Skyloom({"plugin", "install", path.string()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.want));
  }
  // Checked after all the rows, so a registry file left behind by any one of the refused installs
  // fails here.
  EXPECT_FALSE(std::filesystem::exists(PluginsDir() / "registry.json"));
  EXPECT_FALSE(std::filesystem::exists(home_.dir().parent_path() / "evil"));
}

TEST_F(HostSession, PluginListIsATableWithAlignedColumns) {
  ASSERT_EQ(Skyloom({"plugin", "install", e2e::CliProgram()}).exit_status, 0);
  // A second plug-in whose name and version are longer than ox-cli's.
  const std::filesystem::path script = home_.dir() / "long-plugin";
  // The script ignores its arguments and prints fixed metadata. Its version parts 12, 10 and 100
  // must show up in the list as 12.10.100, and its two namespaces as one cell.
  std::ofstream(script) << "#!/bin/sh\necho '{\"Name\":\"a-much-longer-plugin\",\"Version\":"
                           "{\"Major\":12,\"Minor\":10,\"Build\":100},\"Namespaces\":[{\"Name\":\"lp\"},"
                           "{\"Name\":\"lq\"}],\"Commands\":[{\"Namespace\":\"lp\",\"Name\":\"x\"}]}'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_EQ(Skyloom({"plugin", "install", script.string()}).exit_status, 0);

  ProcessResult list = Skyloom({"plugin", "list"});
  ASSERT_EQ(list.exit_status, 0) << list.err;
  std::vector<std::string> lines;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Looks for the header by its first words, so lines printed before the table do not matter.
  const auto header = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("Plugin Name", 0) == 0; });
  ASSERT_NE(header, lines.end()) << list.out;
  // The header and two rows must be the last three lines; a footer or a blank line after the table
  // would make the distance larger than 3.
  ASSERT_EQ(lines.end() - header, 3) << list.out;
  // The header sets the columns the rows are measured against. The longer name has 20 characters,
  // so with three blanks Version starts at index 23, and ox-cli with its 6 characters is followed
  // by 17 blanks.
  const size_t version_column = header->find("Version");
  const size_t namespaces_column = header->find("Namespaces");
  struct Row {
    std::string name, version, namespaces;
  };
  // In order of installation, which here differs from alphabetical order.
  const Row rows[] = {{"ox-cli", "0.3.0", "ox"}, {"a-much-longer-plugin", "12.10.100", "lp, lq"}};
  for (size_t i = 0; i < 2; ++i) {
    // The iterator is random access: header[0] is the header line itself, so row i stands at
    // header[i + 1].
    const std::string& line = header[static_cast<std::ptrdiff_t>(i) + 1];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind(rows[i].name + " ", 0), 0u);
    EXPECT_EQ(line.find(rows[i].version), version_column);
    // Compares up to the end of the line, so blanks after the last cell would fail too.
    EXPECT_EQ(line.substr(namespaces_column), rows[i].namespaces);
  }
  // Three blanks between the widest cell and the next column.
  EXPECT_EQ(version_column, std::string("a-much-longer-plugin").size() + 3) << list.out;
}

// The host answers a namespace's help itself, from what it registered: no
// login is needed and the plug-in's own parser never sees "-h" alone.
TEST_F(HostSession, NamespaceHelpListsEveryRegisteredCommandWithItsAliasesAndDescription) {
  ASSERT_EQ(Skyloom({"plugin", "install", OX_CLI_PATH}).exit_status, 0);
  testsupport::ProcessOptions options;
  options.env = home_.env();
  // Asks the plug-in directly for its metadata. The help text is then compared with what the
  // plug-in says about itself, so a reworded description needs no change in this test.
  const ProcessResult metadata = testsupport::RunProcess({OX_CLI_PATH, "SendMetadata"}, options);
  ASSERT_EQ(metadata.exit_status, 0) << metadata.err;
  const auto doc = nlohmann::json::parse(metadata.out);
  // Guards the loop below: a command absent from the metadata would otherwise simply not be looked
  // for.
  ASSERT_EQ(doc["Commands"].size(), plugin::metadata::CommandTable().size());

  // Holds the output of the first spelling; the other two must print exactly the same text.
  std::string first;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"ox", "--help"}, {"ox", "-h"}, {"help", "ox"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const ProcessResult r = Skyloom(args);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("NAME:\n   skyloom ox - " + doc["Namespaces"][0]["Description"].get<std::string>() + "\n",
                          0),
              0u)
        << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("Incorrect Usage")));
    EXPECT_THAT(r.out, Not(HasSubstr("Not logged in")));
    // Every command on a line of its own: name, aliases, then its description
    // in one column shared by all rows.
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // npos means that no row has been measured yet. It is reset for every spelling.
    size_t description_column = std::string::npos;
    for (const auto& c : doc["Commands"]) {
      std::string names = c["Name"].get<std::string>();
      if (!c["Alias"].get<std::string>().empty()) names += ", " + c["Alias"].get<std::string>();
      const std::string description = c["Description"];
      // The blank after the names makes the match complete: a search for a name that is the
      // beginning of a longer one does not stop at the longer one's line.
      const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("   " + names + " ", 0) == 0;
      });
      ASSERT_NE(line, lines.end()) << names << "\n" << r.out;
      // Counted back from the end of the line, so the description has to be the last thing on it.
      const size_t column = line->size() - description.size();
      EXPECT_EQ(line->substr(column), description) << *line;
      // Only blanks may stand between names and description. For "gateways, gws", 13 characters
      // after an indent of 3, the gap starts at index 16 and runs up to the description column.
      EXPECT_EQ(line->substr(3 + names.size(), column - 3 - names.size()).find_first_not_of(' '), std::string::npos)
          << *line;
      if (description_column == std::string::npos) description_column = column;
      EXPECT_EQ(column, description_column) << *line;
    }
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first);
  }

  // A command's -h is still the plug-in's own help of that command.
  const ProcessResult command_help = Skyloom({"ox", "gateways", "-h"});
  EXPECT_EQ(command_help.exit_status, 0);
  EXPECT_THAT(command_help.out, HasSubstr("skyloom ox gateways [--output json]"));
  EXPECT_THAT(command_help.out, HasSubstr("OPTIONS:"));

  // A topic that is neither a namespace nor a host command is refused.
  const ProcessResult unknown = Skyloom({"help", "nosuch"});
  EXPECT_EQ(unknown.exit_status, 1);
  EXPECT_THAT(unknown.err, HasSubstr("'nosuch' is not a registered command"));
  EXPECT_EQ(unknown.out, "");
}

TEST_F(HostSession, VersionIsPrintedByEachOfItsSpellings) {
  for (const char* spelling : {"--version", "-v", "version"}) {
    SCOPED_TRACE(spelling);
    ProcessResult r = Skyloom({spelling});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // MatchesRegex has to match the entire output, so exactly one line is allowed; text may follow
    // the three numbers on it.
    EXPECT_THAT(r.out, ::testing::MatchesRegex("skyloom version [0-9]+\\.[0-9]+\\.[0-9]+[^\n]*\n"));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(HostSession, LoginWritesTheHostFileAsThePluginExpectsAndShowsNoToken) {
  ASSERT_NO_FATAL_FAILURE(InstallAndLogin());
  const auto config = home_.ReadHostConfig();
  // The stored value includes the scheme, "Bearer " and then the token itself.
  const std::string token = config["IAMToken"];
  EXPECT_EQ(token.rfind("Bearer ", 0), 0u);
  EXPECT_FALSE(config["IAMRefreshToken"].get<std::string>().empty());
  EXPECT_EQ(config["IAMEndpoint"], emulator_.base_url());
  EXPECT_EQ(config["APIEndpoint"], emulator_.base_url());
  EXPECT_EQ(config["Account"]["GUID"], "acct-demo");
  EXPECT_EQ(config["CloudType"], "public");
  EXPECT_EQ(config["Region"], "us-south");
  struct stat st {};
  ASSERT_EQ(stat(home_.ConfigFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  ProcessResult again = Skyloom({"login", "--apikey", "demo-key"});
  EXPECT_EQ(again.exit_status, 0);
  // Drops the 7 characters of "Bearer ", so that the token is found even when printed without its
  // scheme.
  const std::string access = token.substr(7);
  // Searching for the first 20 characters also catches a token that is printed shortened.
  EXPECT_THAT(again.out + again.err, Not(HasSubstr(access.substr(0, 20))));
  EXPECT_THAT(again.out, HasSubstr("demo@example.com"));

  // A refused key leaves no session behind and says why.
  ProcessResult bad = Skyloom({"login", "--apikey", "wrong-key"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_THAT(bad.err, HasSubstr("ZORVNIM0415E"));
  EXPECT_THAT(bad.out + bad.err, Not(HasSubstr("wrong-key")));

  EXPECT_EQ(Skyloom({"logout"}).exit_status, 0);
  // Logout has to leave the key in the file with an empty string; a removed key would read as null
  // and not compare equal.
  EXPECT_EQ(home_.ReadHostConfig()["IAMToken"], "");
  ProcessResult logged_out = Skyloom({"ox", "gateways"});
  EXPECT_EQ(logged_out.exit_status, 1);
  EXPECT_THAT(logged_out.out, HasSubstr("Not logged in. Use 'skyloom login' to log in."));
}

TEST_F(HostSession, CommandsRunThroughTheHostWithTheirExitStatusPassedThrough) {
  ASSERT_NO_FATAL_FAILURE(InstallAndLogin());
  // Puts a gateway into the emulator for the list commands below to find.
  ProcessResult create = Skyloom({"ox", "gateway-create", "--name", "via-host", "--location", "us-south"});
  ASSERT_EQ(create.exit_status, 0) << create.out << create.err;

  struct Case {
    std::vector<std::string> args;
    int status;
    // Looked for in both streams together. An empty string matches any output, so such a row
    // checks the status alone.
    const char* out;
  };
  // The expected statuses run from 0 to 3, so a host that turned every failure into 1 would be
  // noticed.
  const Case cases[] = {
      {{"ox", "gateways"}, 0, "via-host"},
      {{"ox", "gws"}, 0, "via-host"},
      {{"ox", "help", "gws"}, 0, "skyloom ox gateways"},  // the host's name reached the plug-in
      {{"ox", "gateway", "no-such-gateway"}, 1, "FAILED"},
      {{"ox", "gateway-create", "--name", "x"}, 2, "FAILED"},
      {{"ox", "no-such-command"}, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ProcessResult r = Skyloom(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    EXPECT_THAT(r.out + r.err, HasSubstr(c.out));
  }
}

TEST_F(HostSession, AnExpiredTokenIsRenewedOnceAndSavedWithEveryOtherKeyKept) {
  ASSERT_NO_FATAL_FAILURE(InstallAndLogin());
  // Adds settings that the login did not write, so there is something besides the session for the
  // renewal to preserve.
  ASSERT_EQ(Skyloom({"config", "--locale", "en_US", "--http-timeout", "30"}).exit_status, 0);
  const auto before = home_.ReadHostConfig();
  emulator_.ExpireTokens();
  // Removes the login's own token request; without this the count below would include it.
  emulator_.ClearRequests();

  ProcessResult r = Skyloom({"ox", "gateways"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;

  int refreshes = 0;
  for (const auto& req : emulator_.Requests())
    if (req.path == "/identity/token") ++refreshes;
  // Exactly one: none would mean the expired token was not renewed, two that the renewal was
  // repeated within a single command.
  EXPECT_EQ(refreshes, 1);
  const auto after = home_.ReadHostConfig();
  EXPECT_NE(after["IAMToken"], before["IAMToken"]);
  EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
  EXPECT_EQ(after["IAMToken"].get<std::string>().rfind("Bearer ", 0), 0u);
  // Walks the keys that existed before. A key that is new in the file afterwards is not examined.
  for (const auto& [key, value] : before.items()) {
    if (key == "IAMToken" || key == "IAMRefreshToken") continue;
    // Same values; the order of keys inside a nested record carries no meaning.
    EXPECT_EQ(nlohmann::json(after[key]), nlohmann::json(value)) << key;
  }
  // The renewed token works for the next command without another renewal.
  emulator_.ClearRequests();
  EXPECT_EQ(Skyloom({"ox", "gws"}).exit_status, 0);
  for (const auto& req : emulator_.Requests()) EXPECT_NE(req.path, "/identity/token");
}

TEST_F(HostSession, ConfigSettingsReachTheHostFileAndBadValuesAreRefused) {
  ASSERT_EQ(Skyloom({"config", "--locale", "fr_FR", "--color", "false", "--trace", "false"}).exit_status, 0);
  auto config = home_.ReadHostConfig();
  EXPECT_EQ(config["Locale"], "fr_FR");
  // The setting is stored as the string "false", not as a JSON boolean.
  EXPECT_EQ(config["ColorEnabled"], "false");
  EXPECT_EQ(config["Trace"], "false");
  EXPECT_EQ(Skyloom({"config", "--color", "blue"}).exit_status, 1);
  EXPECT_EQ(Skyloom({"config", "--http-timeout", "-5"}).exit_status, 1);
  // An unknown option ends with 2, while a known option with a bad value ends with 1.
  EXPECT_EQ(Skyloom({"config", "--unknown", "x"}).exit_status, 2);
  // The refused "blue" must not have replaced the value stored at the start of the test.
  EXPECT_EQ(home_.ReadHostConfig()["ColorEnabled"], "false");
}

// The host hands its stored colour setting to the plug-in as SKYLOOM_COLOR,
// unless its own environment sets the colour; the plug-in started by itself
// reads only the environment. Standard output is a pipe throughout, so
// colour appears only when something asks for it.
TEST_F(HostSession, TheStoredColourSettingReachesThePluginUnlessTheEnvironmentSetsOne) {
  ASSERT_NO_FATAL_FAILURE(InstallAndLogin());
  ASSERT_EQ(Skyloom({"ox", "gateway-create", "--name", "tinted", "--location", "us-south"}).exit_status, 0);
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // `skyloom config --color`; nullopt: never set
    // Added to the host's environment for this row's run alone.
    std::map<std::string, std::optional<std::string>> env;
    bool colour;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, {}, false},
      {"stored true", "true", {}, true},
      {"stored false against CLICOLOR_FORCE", "false", {{"CLICOLOR_FORCE", "1"}}, false},
      {"stored true against NO_COLOR", "true", {{"NO_COLOR", "1"}}, true},
      {"the host's SKYLOOM_COLOR wins", "true", {{"SKYLOOM_COLOR", "false"}}, false},
      {"the host's CERUVEX_COLOR wins", "true", {{"CERUVEX_COLOR", "false"}}, false},
      {"an empty SKYLOOM_COLOR counts as unset", "true", {{"SKYLOOM_COLOR", ""}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = home_.ReadHostConfig();
    if (c.stored) {
      config["ColorEnabled"] = *c.stored;
    } else {
      // The rows share one configuration file, so the key is erased to keep an earlier row's value
      // from counting as stored.
      config.erase("ColorEnabled");
    }
    home_.WriteHostConfig(config);
    // A copy, not a reference: the row's variables are written into the live map and the copy
    // brings the old state back.
    const auto saved = home_.env();
    for (const auto& [k, v] : c.env) home_.env()[k] = v;
    ProcessResult r = Skyloom({"ox", "gateways"});
    // Restored before the first ASSERT and before the next row, whose result would otherwise
    // depend on this row's variables.
    home_.env() = saved;
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("tinted"));
    // Compares two truth values, so a missing colour fails as much as an unwanted one. The
    // sequence is bold green around OK.
    EXPECT_EQ(r.out.find("\x1b[32;1mOK\x1b[0m") != std::string::npos, c.colour) << r.out;
    // Looks for any escape character, which also catches colour outside the OK line when none is
    // wanted.
    EXPECT_EQ(r.out.find('\x1b') != std::string::npos, c.colour) << r.out;
  }

  // Started without the host, the plug-in does not consult the stored setting.
  auto config = home_.ReadHostConfig();
  // Stored as "true", the value that gives colour through the host, so plain output below shows
  // that the setting was not read.
  config["ColorEnabled"] = "true";
  home_.WriteHostConfig(config);
  ProcessResult direct = home_.Run({"gateways"});
  ASSERT_EQ(direct.exit_status, 0) << direct.err;
  EXPECT_THAT(direct.out, HasSubstr("tinted"));
  EXPECT_EQ(direct.out.find('\x1b'), std::string::npos) << direct.out;
}

}  // namespace

#endif  // OX_HOST_PATH
