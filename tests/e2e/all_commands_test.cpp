// Every command of the catalogue, run once in en_US and once in another
// locale against the service emulator: each one succeeds and speaks the
// language of the host's locale.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/metadata/catalogue.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

using e2e::Emulator;
using e2e::OxHome;

// The service takes one connection per network and gateway.
const char kPartnerVpc1[] = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner-1";
const char kPartnerVpc2[] = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner-2";
// The emulator numbers what it creates from 1 after every reset.
const char kGateway[] = "a0000000-0000-4000-8000-000000000001";
// The emulator numbers connections in the order Walk creates them: classic first, then x1, then
// x2. Moving a connection-create step changes which id belongs to which connection, and the
// approve, reject and delete steps would then hit the wrong ones.
const char kClassic[] = "c0000000-0000-4000-8000-000000000001";
const char kCross1[] = "c0000000-0000-4000-8000-000000000002";
const char kCross2[] = "c0000000-0000-4000-8000-000000000003";

using Catalogue = std::map<std::string, std::string>;

// Reads the translation file from the source tree, an array of objects with an id and a
// translation, into a map. A missing file yields an empty text, which the JSON parser refuses with
// an exception, so the test fails instead of running without a catalogue. An entry lacking either
// key throws too. When an id occurs twice, the later entry wins.
Catalogue LoadCatalogue(const std::string& locale) {
  std::ifstream in(std::string(OX_SOURCE_DIR) + "/resources/i18n/plugin/" + locale + ".all.json");
  std::stringstream ss;
  ss << in.rdbuf();
  Catalogue out;
  for (const auto& e : nlohmann::json::parse(ss.str())) out[e.at("id")] = e.at("translation");
  return out;
}

// The catalogue's text for id with its {{.Key}} placeholders filled.
std::string Render(const Catalogue& catalogue, const std::string& id, const std::map<std::string, std::string>& values) {
  // An id the catalogue lacks stands in as its own text, so the caller then looks for the id
  // itself in the output.
  auto it = catalogue.find(id);
  std::string text = it == catalogue.end() ? id : it->second;
  for (const auto& [key, value] : values) {
    const std::string placeholder = "{{." + key + "}}";
    // The search goes on behind the inserted value, so a value that contains the placeholder is
    // not expanded again and the loop ends. For Location and us-south, the 13 characters of
    // {{.Location}} become 8, and at moves on by 8.
    for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size()) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

// Which of the two logged-in homes runs a step: the account that creates the gateway, or the one
// named in the network ids, which approves or rejects the connections.
enum class Who { kDemo, kPartner };

// One command line and what its output must show. The first element of args is the command name,
// which the test also uses for its coverage check. stdin_text holds the answer to a confirmation
// and is empty where none is given.
struct Step {
  Who who;
  std::vector<std::string> args;
  std::string stdin_text;
  std::string id;  // a message the command prints on standard output
  std::map<std::string, std::string> values;
};

// The steps form one session and depend on their order. The gateway comes before its connections,
// x1 and x2 are created before the partner approves the first and rejects the second, and the
// connections are deleted before the gateway. A new step that creates something needs a matching
// delete, because the test expects an empty emulator at the end.
std::vector<Step> Walk() {
  const std::map<std::string, std::string> demo = {{"AccountName", "Demo Account"}, {"Username", "demo@example.com"}};
  // m is taken by value, so demo stays as it is for the other steps. insert keeps a key that is
  // already there: more can add values but cannot replace AccountName or Username.
  auto with = [](std::map<std::string, std::string> m, std::map<std::string, std::string> more) {
    m.insert(more.begin(), more.end());
    return m;
  };
  // The deletions cover both ways to confirm: -f or --force with no input, and, for kCross2, a y
  // on standard input.
  return {
      {Who::kDemo, {"locations"}, "", "Listing Ostrel Service locations under account {{.AccountName}} as user {{.Username}}...", demo},
      {Who::kDemo, {"location", "us-south"}, "",
       "Fetching information for location:{{.Location}} under account {{.AccountName}} as user {{.Username}}...",
       with(demo, {{"Location", "us-south"}})},
      {Who::kDemo, {"gateway-create", "--name", "gw-all", "--location", "us-south"}, "",
       "Creating gateway under account {{.AccountName}} as user {{.Username}}...", demo},
      {Who::kDemo, {"gateways"}, "", "Listing gateways under account {{.AccountName}} as user {{.Username}}...", demo},
      {Who::kDemo, {"gateway", kGateway}, "",
       "Listing gateway for GatewayID: {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
       with(demo, {{"GatewayID", kGateway}})},
      {Who::kDemo, {"gateway-update", kGateway, "--name", "gw-all-2"}, "",
       "Updating gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
       with(demo, {{"GatewayID", kGateway}})},
      {Who::kDemo, {"connection-create", kGateway, "--name", "classic", "--network-type", "classic"}, "",
       "Creating connection for GatewayID:{{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
       with(demo, {{"GatewayID", kGateway}})},
      {Who::kDemo, {"connection-create", kGateway, "--name", "x1", "--network-id", kPartnerVpc1, "--network-type", "vpc"},
       "y\n", "Approval Warning Confirmation", {}},
      {Who::kDemo, {"connection-create", kGateway, "--name", "x2", "--network-id", kPartnerVpc2, "--network-type", "vpc"},
       "y\n", "Approval Warning Confirmation", {}},
      {Who::kDemo, {"connections", kGateway}, "",
       "Listing connections for gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
       with(demo, {{"GatewayID", kGateway}})},
      {Who::kDemo, {"connection", kGateway, kClassic}, "",
       "Listing Connection for gateway {{.GatewayID}} and connection {{.ConnectionID}} under account {{.AccountName}} "
       "as user {{.Username}}...",
       with(demo, {{"GatewayID", kGateway}, {"ConnectionID", kClassic}})},
      {Who::kDemo, {"connection-update", kGateway, kClassic, "--name", "classic-2"}, "",
       "Updating connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
       "{{.Username}}...",
       with(demo, {{"GatewayID", kGateway}, {"ConnectionID", kClassic}})},
      {Who::kPartner, {"connection-approve", kGateway, kCross1}, "y\n",
       "Approval submitted for connection {{.ConnectionID}}.", {{"ConnectionID", kCross1}}},
      {Who::kPartner, {"connection-reject", kGateway, kCross2}, "", "Rejection submitted for connection {{.ConnectionID}}.",
       {{"ConnectionID", kCross2}}},
      {Who::kDemo, {"connection-delete", kGateway, kClassic, "-f"}, "", "Connection {{.ConnectionID}} is deleted.",
       {{"ConnectionID", kClassic}}},
      {Who::kDemo, {"connection-delete", kGateway, kCross1, "-f"}, "", "Connection {{.ConnectionID}} is deleted.",
       {{"ConnectionID", kCross1}}},
      {Who::kDemo, {"connection-delete", kGateway, kCross2}, "y\n", "Connection {{.ConnectionID}} is deleted.",
       {{"ConnectionID", kCross2}}},
      {Who::kDemo, {"gateway-delete", kGateway, "--force"}, "", "Gateway {{.GatewayID}} is deleted.",
       {{"GatewayID", kGateway}}},
      {Who::kDemo, {"help"}, "", "Manage Ostrel Gateway service", {}},
  };
}

// The parameter is a locale name, used both to find the catalogue file and for the logins.
class AllCommands : public ::testing::TestWithParam<const char*> {};

// Each step must exit with 0, write nothing to standard error and print its message in the wanted
// language. These checks do not stop the walk, so one failed creation can bring further failures
// in the steps that use its id.
TEST_P(AllCommands, EveryCommandRunsInTheHostsLocale) {
  const std::string locale = GetParam();
  const Catalogue catalogue = LoadCatalogue(locale);
  const Catalogue english = LoadCatalogue("en_US");
  // Each locale gets its own emulator, so the numbering starts afresh and the fixed ids fit both
  // runs.
  Emulator emu({"--deterministic"});
  // Two homes keep both accounts logged in at the same time, so the walk can switch between them
  // without a new login.
  OxHome demo;
  OxHome partner;
  demo.LoginAt(emu, "demo-key", "Demo Account", locale);
  partner.LoginAt(emu, "partner-key", "Partner Account", locale);

  std::map<std::string, int> commands_run;
  for (const auto& step : Walk()) {
    SCOPED_TRACE(step.args.front() + " in " + locale);
    const OxHome& home = step.who == Who::kDemo ? demo : partner;
    auto r = home.Run(step.args, step.stdin_text);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string want = Render(catalogue, step.id, step.values);
    EXPECT_NE(r.out.find(want), std::string::npos) << "want: " << want << "\nout:\n" << r.out;
    const std::string en = Render(english, step.id, step.values);
    // In en_US both texts are equal, and the check must be left out: it would forbid the very text
    // required above. The same goes for a message whose German text equals the English one.
    if (en != want) {
      EXPECT_EQ(r.out.find(en), std::string::npos) << "English text in " << locale << ":\n" << r.out;
    }
    // Keyed by command name, so the three connection-create steps make one entry.
    ++commands_run[step.args.front()];
  }
  // The walk runs every command of the table.
  std::set<std::string> names;
  for (const auto& [name, times] : commands_run) names.insert(name);
  std::set<std::string> table;
  for (const auto& e : plugin::metadata::CommandTable()) table.insert(std::string(e.name));
  // The comparison works both ways: a command added to the table without a step fails here, and so
  // does a step whose name is not in the table.
  EXPECT_EQ(names, table);
  // The walk leaves nothing behind: the gateway and its connections are gone.
  const auto state = emu.State();
  EXPECT_TRUE(state.at("gateways").empty()) << state.dump();
  EXPECT_TRUE(state.at("connections").empty()) << state.dump();
}

// Each locale becomes a test of its own with the locale as the suffix of its name. A locale added
// here needs a catalogue file of that name, and GoogleTest accepts just letters, digits and
// underscores in the suffix.
INSTANTIATE_TEST_SUITE_P(Locales, AllCommands, ::testing::Values("en_US", "de_DE"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
