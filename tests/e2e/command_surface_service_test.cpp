// The command surface against the service: aliases run the same action as
// the names, flags parse the same before and after the positional
// arguments, and a JSON document that cannot be written fails the command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using e2e::ServiceTest;

using e2e::kWho;

class CommandSurfaceService : public ServiceTest {
 protected:
  // Seeds count gateways named gw-1.. in the demo account; their ids.
  std::vector<std::string> SeedGateways(int count) {
    const nlohmann::json gateway = {
        {"account", "acct-demo"}, {"name", "gw"}, {"count", count}, {"location", "us-south"}};
    nlohmann::json doc;
    doc["gateways"] = nlohmann::json::array({gateway});
    std::vector<std::string> ids;
    const nlohmann::json stored = emu_->Seed(doc);
    for (const auto& g : stored["gateways"]) ids.push_back(g["id"].get<std::string>());
    emu_->ClearRequests();
    if (ids.size() != static_cast<size_t>(count)) throw std::runtime_error("seeding failed: " + doc.dump());
    return ids;
  }

  // method, path and query of every service request, one line each.
  std::string RequestLines() {
    std::string out;
    for (const auto& r : ServiceRequests())
      out += r.method + " " + r.path + "?" + r.query + " " + r.body + "\n";
    return out;
  }
};

TEST_F(CommandSurfaceService, AnAliasRunsTheActionOfItsCommand) {
  const auto ids = SeedGateways(2);
  struct Case {
    std::vector<std::string> by_name, by_alias;
  };
  const Case cases[] = {
      {{"gateways"}, {"gws"}},
      {{"gateway", ids[1]}, {"gw", ids[1]}},
      {{"gateways", "--output", "json"}, {"gws", "--output", "json"}},
      {{"locations"}, {"locs"}},
      {{"location", "eu-de"}, {"loc", "eu-de"}},
      {{"connections", ids[0]}, {"cs", ids[0]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by_alias[0]);
    emu_->ClearRequests();
    const auto named = home_.Run(c.by_name);
    const std::string named_requests = RequestLines();
    emu_->ClearRequests();
    const auto aliased = home_.Run(c.by_alias);
    EXPECT_EQ(named.exit_status, 0) << named.out << named.err;
    EXPECT_EQ(aliased.exit_status, 0) << aliased.out << aliased.err;
    EXPECT_FALSE(named.out.empty());
    EXPECT_EQ(aliased.out, named.out);
    EXPECT_EQ(aliased.err, named.err);
    EXPECT_FALSE(named_requests.empty());
    EXPECT_EQ(RequestLines(), named_requests);
  }
}

TEST_F(CommandSurfaceService, FlagsParseTheSameBeforeAndAfterTheArguments) {
  // Each line deletes the gateway without asking: the force flag is seen and
  // the identifier is the first positional argument wherever the flag stands.
  const std::vector<std::vector<std::string>> deletes = {
      {"gateway-delete", "ID", "-f"},       {"gateway-delete", "-f", "ID"},
      {"gateway-delete", "--force", "ID"},  {"gwd", "ID", "--force=true"},
      {"gateway-delete", "-f", "--", "ID"},
  };
  for (const auto& line : deletes) {
    std::string shown;
    for (const auto& a : line) shown += a + " ";
    SCOPED_TRACE(shown);
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    const std::string id = SeedGateways(1)[0];
    std::vector<std::string> args = line;
    for (auto& a : args) {
      if (a == "ID") a = id;
    }
    const auto r = home_.Run(args);  // no answer on standard input: a prompt would decline
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "Deleting gateway " + id + " " + kWho + "OK\nGateway " + id + " is deleted.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(RequestLines(), "DELETE /v1/ostrel_gateways/" + id + "?version=2020-03-31 \n");
  }

  // A value flag: "--name new" and "--name=new", before or after the identifier.
  const std::string id = SeedGateways(1)[0];
  std::optional<std::string> first_out;
  for (const auto& flags : std::vector<std::vector<std::string>>{
           {"ID", "--name", "new"}, {"--name", "new", "ID"}, {"-name=new", "ID"}, {"ID", "--name=new"}}) {
    std::vector<std::string> args{"gateway-update"};
    for (const auto& f : flags) args.push_back(f == "ID" ? id : f);
    SCOPED_TRACE(args[1] + " " + args[2]);
    emu_->ClearRequests();
    const auto r = home_.Run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(RequestLines(), "PATCH /v1/ostrel_gateways/" + id + "?version=2020-03-31 {\"name\":\"new\"}\n");
    if (!first_out) first_out = r.out;
    EXPECT_EQ(r.out, *first_out);
  }
}

TEST_F(CommandSurfaceService, AJSONDocumentThatCannotBeWrittenFailsTheCommand) {
  SeedGateways(2);
  // Standard output is a full device: every write fails with ENOSPC. The
  // trace goes to standard error and records the failure.
  testsupport::ProcessOptions options;
  options.env = home_.env();
  options.env["SKYLOOM_TRACE"] = "true";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"gateways", "--output", "json"},
                                               std::vector<std::string>{"locations", "--output", "json"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", e2e::CliProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testsupport::RunProcess(argv, options);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_NE(r.err.find("Unable to write JSON response:\n "), std::string::npos) << r.err;
  }
  // The same command with a working standard output succeeds.
  const auto ok = home_.Run({"gateways", "--output", "json"});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
  EXPECT_EQ(ok.out.rfind("[\n    {", 0), 0u) << ok.out;
}

// The same for human output: a listing or an announcement that never reached
// standard output is no success.
TEST_F(CommandSurfaceService, OutputThatCannotBeWrittenFailsTheCommand) {
  SeedGateways(2);
  testsupport::ProcessOptions options;
  options.env = home_.env();
  options.env["SKYLOOM_TRACE"] = "true";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"gateways"}, std::vector<std::string>{"locations"},
        std::vector<std::string>{"location", "us-south"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", e2e::CliProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testsupport::RunProcess(argv, options);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_NE(r.err.find("Unable to write the output:\n write: No space left on device"), std::string::npos)
        << r.err;
  }
  const auto ok = home_.Run({"gateways"});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
}

TEST_F(CommandSurfaceService, JSONOutputEscapesMarkupCharactersAndEndsWithoutALineFeed) {
  const nlohmann::json gateway = {
      {"account", "acct-demo"}, {"name", "a<b>&c \"q\" \\ \u00e9"}, {"location", "us-south"}};
  nlohmann::json doc;
  doc["gateways"] = nlohmann::json::array({gateway});
  const nlohmann::json stored = emu_->Seed(doc);
  ASSERT_EQ(stored["gateways"].size(), 1u);
  const std::string id = stored["gateways"][0]["id"];

  for (const std::vector<std::string>& args : {std::vector<std::string>{"gateway", id, "--output", "json"},
                                               std::vector<std::string>{"gateways", "--output", "json"}}) {
    SCOPED_TRACE(args[0]);
    const auto r = home_.Run(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const std::string indent = args[0] == "gateway" ? "    " : "        ";
    EXPECT_NE(r.out.find("\n" + indent + "\"name\": \"a\\u003cb\\u003e\\u0026c \\\"q\\\" \\\\ \u00e9\",\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find_first_of("<>&"), std::string::npos) << r.out;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), args[0] == "gateway" ? '}' : ']');
    // Read back, the document holds the name as the service stored it.
    const auto parsed = nlohmann::json::parse(r.out);
    EXPECT_EQ((args[0] == "gateway" ? parsed : parsed.at(0))["name"], gateway["name"]);
  }
}

}  // namespace
