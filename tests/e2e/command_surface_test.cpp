// The command surface as the host sees it: help texts byte for byte, exit
// statuses, login and cloud checks, usage errors.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ox.h"

namespace {

using e2e::OxHome;

// The help texts for a host command name; the name stands where the usage
// lines carry the placeholder, and nowhere else (the location flag's usage
// text names skyloom literally).
// clang-format off
std::string AppHelp(const std::string& host) {
  // The host name goes in at three places: the name line, the usage line and the closing hint. The
  // line after "help, h" consists of three spaces, which count because the whole text is compared
  // for equality.
  return "NAME:\n"
         "   " + host + " ox - Manage Ostrel Gateway service\n"
         "USAGE:\n"
         "   " + host + " ox command [arguments...] [command options]\n"
         "\n"
         "COMMANDS:\n"
         "   connection, c            View details of a connection\n"
         "   connection-approve, ca   Approve connection request as network owner\n"
         "   connection-create, cc    Create a connection\n"
         "   connection-delete, cd    Delete a connection\n"
         "   connection-reject, cr    Reject connection request as network owner\n"
         "   connection-update, cu    Update a connection\n"
         "   connections, cs          List all connections\n"
         "   gateway, gw              View details of a gateway\n"
         "   gateway-create, gwc      Create a gateway\n"
         "   gateway-delete, gwd      Delete a gateway\n"
         "   gateway-update, gwu      Update a gateway\n"
         "   gateways, gws            List all gateways\n"
         "   location, loc            Retrieves location specific information\n"
         "   locations, locs          Lists locations for Ostrel Gateway service\n"
         "   help, h                  Show help\n"
         "   \n"
         "Enter '" + host + " ox help [command]' for more information about a command.\n"
         "\n";
}

// Command help indents its name and usage lines by four spaces, where the application help uses
// three. The host name appears in the usage line alone.
std::string GatewayCreateHelp(const std::string& host) {
  return "NAME:\n"
         "    gateway-create, gwc - Create a gateway\n"
         "\n"
         "USAGE:\n"
         "    " + host + " ox gateway-create --name NAME --location LOCATION [--routing ROUTING] "
         "[--resource-group-id RES_GROUP_ID] [--output json]\n"
         "\n"
         "OPTIONS:\n"
         "   --name value               Name of the gateway\n"
         "   --location value           Location of the gateway (possible values: 'skyloom ox locations')\n"
         "   --routing value            Gateway routing of resources (global | local). Select global to connect "
         "resources across regions.\n"
         "   --resource-group-id value  Gateway resource group ID (uses default resource group if not specified)\n"
         "   --output value             Specify output format, only 'json' supported\n"
         "\n";
}

// A command without flags: the text ends after the usage line and has no OPTIONS section.
std::string ConnectionApproveHelp(const std::string& host) {
  return "NAME:\n"
         "    connection-approve, ca - Approve connection request as network owner\n"
         "\n"
         "USAGE:\n"
         "    " + host + " ox connection-approve GATEWAY_ID CONNECTION_ID\n"
         "\n";
}

// clang-format on

const std::string kAppHelp = AppHelp("skyloom");
// Fixed to the host name "skyloom". The test without a host name calls the functions with an empty
// string instead.
const std::string kGatewayCreateHelp = GatewayCreateHelp("skyloom");
const std::string kConnectionApproveHelp = ConnectionApproveHelp("skyloom");

// Stops before the flags, so it is good for a comparison of the beginning and not for equality.
const char kGatewaysHelpStart[] =
    "NAME:\n    gateways, gws - List all gateways\n\nUSAGE:\n    skyloom ox gateways";
// Ends in two line feeds, the second giving an empty line. It is compared exactly.
const char kNotLoggedIn[] = "FAILED\nNot logged in. Use 'skyloom login' to log in.\n\n";

// GoogleTest builds a new fixture for each test, so home_ starts without a login every time.
// Within one test it keeps its state, and tests whose cases must not affect each other make an
// OxHome per case.
class CommandSurface : public ::testing::Test {
 protected:
  // Logged in (a token is present) to the public cloud; nothing is sent.
  void LogIn(const std::string& cloud_type = "public") {
    // Writes the host file directly, with no emulator involved. The cloud type is stored beside
    // the token because commands check both.
    home_.WriteHostConfig({{"IAMToken", "Bearer not.a.token"}, {"CloudType", cloud_type}});
  }
  OxHome home_;
};

TEST_F(CommandSurface, HelpTextsByteForByte) {
  struct Case {
    std::vector<std::string> args;
    bool logged_in;
    std::string want;
  };
  // The order matters: the cases share home_ and a login is not undone, so those that must work
  // without one come first. A case with false placed after one with true would run logged in.
  const Case cases[] = {
      {{}, false, kAppHelp},
      {{"gateway-create", "-h"}, false, kGatewayCreateHelp},
      {{"gwc", "--help"}, false, kGatewayCreateHelp},
      {{"help", "gateway-create"}, true, kGatewayCreateHelp},
      {{"help", "connection-approve"}, true, kConnectionApproveHelp},
      {{"help"}, true, kAppHelp},
  };
  for (const auto& c : cases) {
    if (c.logged_in) LogIn();
    auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CommandSurface, EmptyHostNameLeavesNothingInPlaceOfThePlaceholder) {
  // Given to each run in this test, so that the host name expands to nothing.
  const std::map<std::string, std::optional<std::string>> no_host = {{"SKYLOOM_CLI", std::nullopt}};
  struct Case {
    std::vector<std::string> args;
    bool logged_in;
    std::string want;
  };
  const Case cases[] = {
      {{}, false, AppHelp("")},
      {{"gateway-create", "-h"}, false, GatewayCreateHelp("")},
      {{"connection-approve", "--help"}, false, ConnectionApproveHelp("")},
      {{"help"}, true, AppHelp("")},
      {{"help", "gwc"}, true, GatewayCreateHelp("")},
      {{"help", "connection-approve"}, true, ConnectionApproveHelp("")},
  };
  for (const auto& c : cases) {
    // A home per case, so that a login made for one case cannot carry over into another, whatever
    // their order.
    OxHome home;
    if (c.logged_in) home.WriteHostConfig({{"IAMToken", "Bearer not.a.token"}, {"CloudType", "public"}});
    auto r = home.Run(c.args, "", no_host);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");
  }
  // home_ is never logged in during this test; the last check below relies on that to get the
  // login message.
  auto r = home_.Run({"gateways", "-h"}, "", no_host);
  EXPECT_EQ(r.exit_status, 0);
  // Five spaces: four of indentation and the one that stood between the host name and "ox". The
  // separators stay when the name is empty, which is also why the version line starts with a
  // space.
  EXPECT_NE(r.out.find("USAGE:\n     ox gateways [--output json]\n"), std::string::npos) << r.out;
  auto v = home_.Run({"-v"}, "", no_host);
  EXPECT_EQ(v.out, " ox version 0.3.0\n");
  auto login = home_.Run({"gateways"}, "", no_host);
  EXPECT_EQ(login.exit_status, 1);
  EXPECT_EQ(login.out, "FAILED\nNot logged in. Use ' login' to log in.\n\n");
}

// Runs without a login, so it also shows that the version flag is answered before the login check.
TEST_F(CommandSurface, VersionNamesTheHostCommand) {
  for (const char* flag : {"-v", "--version"}) {
    auto r = home_.Run({flag});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "skyloom ox version 0.3.0\n");
  }
}

TEST_F(CommandSurface, ExitStatusesAndStreams) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Also the value written as CloudType, so "dedicated" means logged in, but to a cloud that the
    // commands refuse.
    std::string cloud;  // empty: not logged in
    int status;
    std::string out;  // exact when want_exact_out, else the start of the output
    // With false and an empty out, standard output is not checked at all, since any text begins
    // with an empty string. The wrong-usage cases use this and leave their text to
    // ParseErrorsShowUsageHelpAndFailed.
    bool want_exact_out;
    std::string err;  // exact
  };
  // The statuses tell the failures apart: 1 for a refused or failed command, 2 for wrong usage, 3
  // for an unknown command. The last two come up here without a login, so they are decided before
  // the login check, whereas an unknown help topic is reported after it.
  const Case cases[] = {
      {"not logged in", {"gateways"}, "", 1, kNotLoggedIn, true, ""},
      {"alias, not logged in", {"gws"}, "", 1, kNotLoggedIn, true, ""},
      {"help needs a login", {"help", "gateways"}, "", 1, kNotLoggedIn, true, ""},
      {"the help flag needs no login", {"gateways", "-h"}, "", 0, kGatewaysHelpStart, false, ""},
      {"help for a command, logged in", {"help", "gateways"}, "public", 0, kGatewaysHelpStart, false, ""},
      {"dedicated cloud",
       {"gateways"},
       "dedicated",
       1,
       "FAILED\nThe operation is only supported in Quorvel public cloud.\n\n",
       true,
       ""},
      {"help in a dedicated cloud",
       {"help"},
       "dedicated",
       1,
       "FAILED\nThe operation is only supported in Quorvel public cloud.\n\n",
       true,
       ""},
      {"help for an unknown topic",
       {"help", "nosuch"},
       "public",
       1,
       "",
       true,
       "'nosuch' is not a registered command. See 'skyloom help'.\n"},
      {"help with two topics",
       {"help", "a", "b"},
       "public",
       1,
       "",
       true,
       "'a b' is not a registered command. See 'skyloom help'.\n"},
      {"brackets around the topic are dropped",
       {"help", "[x]"},
       "public",
       1,
       "",
       true,
       "'x' is not a registered command. See 'skyloom help'.\n"},
      {"unknown command", {"nosuch"}, "", 3, "", true, "No help topic for 'nosuch'\n"},
      {"unknown flag (wrong usage)", {"gateways", "--bogus"}, "", 2, "", false, ""},
      {"flag under both names", {"gateway-delete", "GW1", "-f", "--force"}, "", 2, "", false, ""},
      {"unknown application flag", {"--bogus"}, "", 2, "", false, ""},
  };
  for (const auto& c : cases) {
    OxHome home;
    // The host file is written for logged-in cases alone; the others run in a home where no login
    // was stored.
    if (!c.cloud.empty()) home.WriteHostConfig({{"IAMToken", "Bearer x.y.z"}, {"CloudType", c.cloud}});
    auto r = home.Run(c.args);
    EXPECT_EQ(r.exit_status, c.status) << c.name << "\n" << r.out << r.err;
    if (c.want_exact_out) {
      EXPECT_EQ(r.out, c.out) << c.name;
    } else {
      // A position of 0 means that the output begins with the expected text; the remainder may
      // change without failing the case.
      EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.name << "\n" << r.out;
    }
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

TEST_F(CommandSurface, ParseErrorsShowUsageHelpAndFailed) {
  auto r = home_.Run({"gateways", "--bogus"});
  EXPECT_EQ(r.exit_status, 2);
  // A command's message has a colon after "Usage" and the application's, further down, a full
  // stop. The flag is repeated with one dash although two were typed.
  const std::string head =
      "Incorrect Usage: flag provided but not defined: -bogus\n\nNAME:\n    gateways, gws - ";
  EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  // "FAILED\n" is 7 characters long. The size is tested first because size() - 7 is unsigned: on
  // shorter output it would wrap round and substr would throw.
  EXPECT_TRUE(r.out.size() > 7 && r.out.substr(r.out.size() - 7) == "FAILED\n") << r.out;

  auto app = home_.Run({"--bogus"});
  EXPECT_EQ(
      app.out.rfind("Incorrect Usage. flag provided but not defined: -bogus\n\nNAME:\n   skyloom ox - ", 0),
      0u)
      << app.out;
}

// The messages that repeat what was typed (an unknown command, an unknown
// flag, a help topic) show its control characters instead of sending them to
// the terminal: an ESC from a pasted line cannot clear the screen or set the
// window title.
TEST_F(CommandSurface, UnknownNamesAreRepeatedWithTheirControlsShown) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool logged_in;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // exact
  };
  const Case cases[] = {
      {"unknown command", {"no\x1b]0;pwned\x07such"}, false, 3, "",
       "No help topic for 'no\\x1b]0;pwned\\x07such'\n"},
      {"unknown command with a C1 CSI and a bidirectional override", {"x\xc2\x9b" "2J\xe2\x80\xae"}, false, 3,
       "", "No help topic for 'x\\u009b2J\\u202e'\n"},
      {"unknown flag of a command", {"gateways", "--bo\x1b[2Jgus"}, false, 2,
       "Incorrect Usage: flag provided but not defined: -bo\\x1b[2Jgus\n\nNAME:\n", ""},
      {"unknown flag with a value", {"gateways", "--x\x1b[2J=1"}, false, 2,
       "Incorrect Usage: flag provided but not defined: -x\\x1b[2J\n\nNAME:\n", ""},
      {"unknown application flag", {"-\x1b[2J"}, false, 2,
       "Incorrect Usage. flag provided but not defined: -\\x1b[2J\n\nNAME:\n", ""},
      {"boolean flag with a hostile value", {"gateway-delete", "GW1", "--force=\x1b[2J"}, false, 2,
       "Incorrect Usage: invalid boolean value \"\\x1b[2J\" for -force: parse error\n\nNAME:\n", ""},
      {"help for an unknown topic", {"help", "x\x1b[31m\ry"}, true, 1, "",
       "'x\\x1b[31m\\x0dy' is not a registered command. See 'skyloom help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OxHome home;
    if (c.logged_in) home.WriteHostConfig({{"IAMToken", "Bearer x.y.z"}, {"CloudType", "public"}});
    const auto r = home.Run(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    // Covers the beginning of the output and no more.
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    EXPECT_EQ(r.err, c.err);
    // Searches the whole output for raw control bytes, including the help text after the compared
    // beginning, where the typed name could turn up again.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  }
}

// Uses a home without a login, so the missing "Not logged in" message shows that the command never
// got as far as that check.
TEST_F(CommandSurface, FatalConfigurationErrorBeforeAnyCommand) {
  // A host file that cannot be replaced (it is a directory) fails the first
  // read of the configuration, before any command runs.
  std::filesystem::create_directories(home_.ConfigFile());
  auto r = home_.Run({"gateways"});
  EXPECT_EQ(r.exit_status, 2);
  // The rest of the message describes the failure itself and is left open.
  EXPECT_EQ(r.err.rfind("configuration error: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
