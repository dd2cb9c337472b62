// The gateway commands end to end: the real ox-cli against the emulator,
// checked on standard output, standard error, exit status and the requests
// the service received.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service_fixture.h"

namespace {

using e2e::KeyValueView;
using e2e::ServiceTest;

using e2e::kWho;
// RecordJSON writes the same instant as 2020-03-31T10:00:00.000Z, so the two texts have to change
// together if the emulator's clock does.
const char kCreated[] = "2020-03-31T10:00:00+00:00";  // the emulator's fixed clock, shown in UTC
// The group a gateway belongs to when no group identifier is given. View shows it by default and
// RecordJSON also builds the group's href from it.
const char kDefaultGroup[] = "5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01";

// The tests share one pattern: Seed fills the emulator emu_, home_.Run starts the command, View or
// RecordJSON builds the text it should print, and ServiceRequests gives the requests to check.
// Most comparisons are byte for byte, so a change in the layout of the output belongs in these
// helpers first.
class Gateways : public ServiceTest {
 protected:
  // Seeds count gateways named name-1.. (or name) in the demo account; their ids.
  std::vector<std::string> Seed(const std::string& name, int count = 1, bool global = false) {
    // Account, location and status are not parameters of the helpers below: Crn has acct-demo
    // written in, and View and RecordJSON have us-south, so a seed with other values would no
    // longer match them.
    nlohmann::json gateway = {{"account", "acct-demo"}, {"name", name}, {"count", count},
                              {"location", "us-south"}, {"global", global}};
    nlohmann::json doc;
    doc["gateways"] = nlohmann::json::array({gateway});
    auto stored = emu_->Seed(doc);
    std::vector<std::string> ids;
    // The identifiers are taken from the emulator's answer in its order. The tests rely on this:
    // after Seed("gw", 2), ids[0] belongs to gw-1 and ids[1] to gw-2.
    for (const auto& g : stored["gateways"]) ids.push_back(g["id"].get<std::string>());
    // Empties the request log, so a test that seeds and then runs one command can demand exactly
    // one request. Requests made before a later Seed are lost to the checks.
    emu_->ClearRequests();
    return ids;
  }

  static std::string Crn(const std::string& id) {
    return "crn:v1:quorvel:public:ostrel-gateway:global:a/acct-demo::gateway:" + id;
  }

  // The gateway view in en_US with colour off.
  static std::string View(const std::string& id, const std::string& name, const std::string& routing = "local",
                          const std::string& created = kCreated, const std::string& group = kDefaultGroup) {
    // A gateway with an empty field or another location does not fit here; such a test calls
    // KeyValueView with its own rows, as the one for the epoch creation time does.
    return KeyValueView({{"GatewayID", id},
                         {"CRN", Crn(id)},
                         {"Name", name},
                         {"Routing", routing},
                         {"Location", "us-south"},
                         {"Created", created},
                         {"Resource group ID", group},
                         {"Status", "available"}});
  }

  // The record as ox-cli writes it back: four-space indentation, global
  // left out when false.
  std::string RecordJSON(const std::string& id, const std::string& name, int depth = 0) const {
    // The indentation goes before each line but the first, because the caller has already written
    // what precedes the opening brace. At depth 1 the keys stand at eight blanks and the closing
    // brace at four, which fits an element of a list.
    const std::string in(4 * depth, ' ');
    // The keys are in alphabetical order and no line feed follows the closing brace; both count,
    // since the result is compared as a string.
    return "{\n" + in + "    \"created_at\": \"2020-03-31T10:00:00.000Z\",\n" + in + "    \"crn\": \"" + Crn(id) +
           "\",\n" + in + "    \"id\": \"" + id + "\",\n" + in + "    \"location\": \"us-south\",\n" + in +
           "    \"name\": \"" + name + "\",\n" + in + "    \"resource_group\": {\n" + in + "        \"href\": \"" +
           emu_->base_url() + "/v2/resource_groups/" + kDefaultGroup + "\",\n" + in + "        \"id\": \"" +
           kDefaultGroup + "\"\n" + in + "    },\n" + in + "    \"status\": \"available\"\n" + in + "}";
  }
};

// The expected text writes the header out by hand and cuts the same 24 characters, 23 blanks and a
// line feed, from the front of View. The width is thus checked against a fixed number and not just
// against the helper's own padding.
TEST_F(Gateways, ShowsOneGatewayExactly) {
  const auto ids = Seed("edge");
  auto r = home_.Run({"gateway", ids[0]});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The header line is 23 blanks: 17 for "Resource group ID", 3, and 3 for the empty second header.
  EXPECT_EQ(r.out, "Listing gateway for GatewayID: " + ids[0] + " " + kWho + "OK\n" + std::string(23, ' ') + "\n" +
                       View(ids[0], "edge").substr(24));

  auto requests = ServiceRequests();
  // ASSERT, not EXPECT: with an empty log the lines below would index past the end of the vector.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1/ostrel_gateways/" + ids[0]);
  EXPECT_EQ(requests[0].query, "version=2020-03-31");
  // rfind with position 0 looks at the start of the string only, so this reads "begins with". The
  // token itself is left open.
  EXPECT_EQ(requests[0].Header("Authorization").rfind("Bearer ", 0), 0u);
}

TEST_F(Gateways, ListingFollowsTheNextLinksAcrossPages) {
  struct Case {
    int gateways;
    int page_size;
    size_t pages;
  };
  // Three gateways in pages of two make 2 + 1, so two pages; five make 2 + 2 + 1, so three. Only
  // the second case has two start tokens that can be compared.
  for (const Case c : {Case{3, 2, 2}, Case{5, 2, 3}}) {
    SCOPED_TRACE(std::to_string(c.gateways) + " gateways, pages of " + std::to_string(c.page_size));
    // Without the reset the three gateways of the first round would still be there in the second
    // and spoil both the listing and the page count. Seeding comes after the login because it also
    // empties the request log.
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    emu_->SetPageSize(c.page_size);
    const auto ids = Seed("gw", c.gateways);

    auto r = home_.Run({"gateways"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // One announcement and one OK, then the views joined without a separator: the borders between
    // pages must not show in the output.
    std::string want = std::string("Listing gateways ") + kWho + "OK\n";
    for (int i = 0; i < c.gateways; ++i) want += View(ids[i], "gw-" + std::to_string(i + 1));
    EXPECT_EQ(r.out, want);

    auto requests = ServiceRequests();
    ASSERT_EQ(requests.size(), c.pages);
    // The first page: limit 0, no start; every later one: the start token of the previous next link.
    EXPECT_EQ(requests[0].query, "limit=0&version=2020-03-31");
    // regex_match has to cover the whole query, so an extra parameter or another order fails. The
    // percent sign is allowed because a token may arrive escaped.
    std::regex next_query("limit=0&start=[A-Za-z0-9%]+&version=2020-03-31");
    std::vector<std::string> tokens;
    for (size_t i = 1; i < requests.size(); ++i) {
      EXPECT_TRUE(std::regex_match(requests[i].query, next_query)) << requests[i].query;
      tokens.push_back(requests[i].query);
    }
    // Two equal queries would mean that the third request asked for the second page again.
    if (tokens.size() == 2) {
      EXPECT_NE(tokens[0], tokens[1]);
    }
  }
}

TEST_F(Gateways, EmptyListAndJSONMode) {
  // Nothing has been seeded yet. An empty listing is a success, with a sentence in place of the
  // views.
  auto r = home_.Run({"gateways"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho + "OK\nNo gateways were found.\n");

  auto j = home_.Run({"gateways", "--output", "json"});
  EXPECT_EQ(j.exit_status, 0);
  EXPECT_EQ(j.out, "[]");  // no announcement, no OK, no line feed
  EXPECT_EQ(j.err, "");

  // Any value of the output flag selects JSON.
  const auto ids = Seed("gw", 2);
  auto list = home_.Run({"gateways", "--output", "yaml"});
  EXPECT_EQ(list.exit_status, 0);
  // Each record is at depth 1 inside the brackets, and the text ends at the closing bracket
  // without a line feed.
  EXPECT_EQ(list.out, "[\n    " + RecordJSON(ids[0], "gw-1", 1) + ",\n    " + RecordJSON(ids[1], "gw-2", 1) + "\n]");

  // A single gateway is printed as a bare object at depth 0, not as a list of one.
  auto one = home_.Run({"gateway", ids[1], "--output", "json"});
  EXPECT_EQ(one.exit_status, 0);
  EXPECT_EQ(one.out, RecordJSON(ids[1], "gw-2"));
}

TEST_F(Gateways, WrongNumberOfArgumentsIsAUsageError) {
  // Flags and their values do not count as arguments: "gateway-update --name x" has none, while
  // "gateway-delete -f a b" has two. Too many and too few get the same message.
  const std::vector<std::vector<std::string>> lines = {
      {"gateway"}, {"gateway", "a", "b"}, {"gateway-delete"}, {"gateway-delete", "-f", "a", "b"},
      {"gateway-update", "--name", "x"}, {"gw", "--output", "json"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " more");
    auto r = home_.Run(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "FAILED\nIncorrect Usage: GATEWAY_ID is required.\n\n");
    // The help goes to standard output while the error goes to standard error. Only the common
    // beginning of the usage line is checked, because the commands differ after it.
    EXPECT_NE(r.out.find("USAGE:\n    skyloom ox gateway"), std::string::npos) << r.out;
  }
  // The log is not cleared inside the loop, so this one check covers all the command lines.
  EXPECT_TRUE(ServiceRequests().empty());
}

// An identifier goes into the path as one escaped segment, but "", "." and
// ".." would still name another resource (the collection, or the gateway for
// a connection ".." once a server resolves the dot segment): no request is
// sent, and the command fails with the reason.
TEST_F(Gateways, IdentifiersThatWouldNameAnotherResourceAreNotSent) {
  // A well-formed identifier for the first place of the connection commands, so that only the
  // second one can be the cause of the refusal.
  const std::string gateway = "a0000000-0000-4000-8000-000000000001";
  // The delete commands carry -f so that no question is asked and the run reaches the check of the
  // identifier without input.
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"gateway", ""}, "\"\""},
      {{"gateway", "."}, "\".\""},
      {{"gateway-delete", "..", "-f"}, "\"..\""},
      {{"gateway-update", "..", "--name", "x"}, "\"..\""},
      {{"connection", gateway, ".."}, "\"..\""},
      {{"connection-delete", gateway, "..", "-f"}, "\"..\""},
      {{"connection-update", gateway, ".", "--name", "x"}, "\".\""},
      {{"connections", ".."}, "\"..\""},
      {{"location", ".."}, "\"..\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
    const auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    // The message is searched for and not compared with the whole output, which leaves room for an
    // announcement before it.
    EXPECT_NE(r.out.find("FAILED\n" + c.shown + " is not a valid identifier.\n"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(ServiceRequests().empty());
  // Dots inside an identifier are just characters of it.
  const auto r = home_.Run({"gateway", "..x"});
  // No gateway is called "..x", so the command fails here too, but only after asking: the one
  // request below tells this failure from a refusal.
  EXPECT_EQ(r.exit_status, 1);
  ASSERT_EQ(ServiceRequests().size(), 1u);
  EXPECT_EQ(ServiceRequests()[0].path, "/v1/ostrel_gateways/..x");
}

// Started with standard output closed, ox-cli must not let the next file or
// socket it opens take descriptor 1 (libcurl's wake-up socket did, and took
// the JSON): writing the result fails and the command says so by its status.
TEST_F(Gateways, WithStandardOutputClosedTheResultGoesNowhereElse) {
  // The program is started through a shell here and not by home_.Run, so the environment of the
  // test's home has to be handed over explicitly.
  testsupport::ProcessOptions options;
  options.env = home_.env();
  // The shell closes descriptor 1 with >&- and then replaces itself by means of exec, so the
  // status and signal seen below are those of ox-cli. $0 is the first word after the script, the
  // path of the program.
  const auto r = testsupport::RunProcess({"/bin/sh", "-c", "exec \"$0\" gateways --output json >&-", e2e::CliProgram()}, options);
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  EXPECT_EQ(r.signal, 0);
  // One request shows that the command got as far as having a result and did not fail earlier for
  // another reason.
  ASSERT_EQ(ServiceRequests().size(), 1u) << "the listing was fetched";
  EXPECT_EQ(ServiceRequests()[0].path, "/v1/ostrel_gateways");
}

TEST_F(Gateways, CreateChecksItsFlagsBeforeCallingTheService) {
  // out_prefix is the start of the help when status is 2, but the complete standard output when
  // status is 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_prefix;
    std::string err;
  };
  // Missing options are collected into one message in alphabetical order, not reported one at a
  // time. The first routing case also lacks --name, which shows that the routing value is checked
  // before the missing options.
  const Case cases[] = {
      {{"gateway-create"}, 2, "NAME:\n", "FAILED\nIncorrect Usage: Options '--location', '--name' are missing.\n\n"},
      {{"gateway-create", "--name", "gw"}, 2, "NAME:\n", "FAILED\nIncorrect Usage: Options '--location' are missing.\n\n"},
      {{"gateway-create", "--location", "us-south"}, 2, "NAME:\n",
       "FAILED\nIncorrect Usage: Options '--name' are missing.\n\n"},
      // The routing error comes first, as a failure (status 1) without help.
      {{"gateway-create", "--routing", "regional", "--location", "us-south"}, 1,
       "FAILED\nIncorrect Usage: Invalid value for option '--routing', only 'global | local' are permitted\n\n", ""},
      {{"gateway-update", "g1", "--routing", "both"}, 1,
       "FAILED\nIncorrect Usage: Invalid value for option '--routing', only 'global | local' are permitted\n\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    // The two kinds of failure use the streams differently: status 1 puts the message on standard
    // output and leaves standard error empty, status 2 puts the message on standard error and the
    // help on standard output.
    if (c.status == 1) {
      EXPECT_EQ(r.out, c.out_prefix);
    } else {
      EXPECT_EQ(r.out.rfind(c.out_prefix, 0), 0u) << r.out;
    }
  }
  EXPECT_TRUE(ServiceRequests().empty());
}

TEST_F(Gateways, CreateSendsTheBodyTheFlagsDescribe) {
  struct Case {
    std::vector<std::string> flags;
    std::string body;
    std::string routing;
    std::string group;
  };
  // Differs from kDefaultGroup, so the view can show whether the flag's value really reached the
  // service.
  const std::string other_group = "7e2d9a40-6c1b-4f3e-8a2d-1b6c9d0e2f02";
  // Routing has three outcomes in the body: global gives true, local gives an explicit false, and
  // without the flag the key is left out. Letter case does not matter in the value, and an empty
  // group identifier counts as none given.
  const Case cases[] = {
      {{"--routing", "GLOBAL"}, R"({"global":true,"location":"us-south","name":"gw-0"})", "global", kDefaultGroup},
      {{"--routing", "local"}, R"({"global":false,"location":"us-south","name":"gw-1"})", "local", kDefaultGroup},
      {{}, R"({"location":"us-south","name":"gw-2"})", "local", kDefaultGroup},
      {{"--resource-group-id", ""}, R"({"location":"us-south","name":"gw-3"})", "local", kDefaultGroup},
      {{"--resource-group-id", other_group, "--routing", "Global"},
       R"({"global":true,"location":"us-south","name":"gw-4","resource_group":{"id":")" + other_group + "\"}}",
       "global", other_group},
  };
  // The name is made from the position in the table and must agree with the one written in the
  // body, gw-0 for the first case. New cases go at the end or the later bodies need renumbering.
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "gw-" + std::to_string(n++);
    SCOPED_TRACE(name);
    // The log would otherwise grow from case to case and the demand for exactly one request would
    // fail in the second.
    emu_->ClearRequests();
    std::vector<std::string> args{"gateway-create", "--name", name, "--location", "us-south"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = home_.Run(args);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    auto requests = ServiceRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/ostrel_gateways");
    EXPECT_EQ(requests[0].query, "version=2020-03-31");
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");

    // The service chooses the identifier, so it is read from the emulator's state, where the
    // newest gateway is the last, and not from the output being tested.
    const auto id = emu_->State()["gateways"].back()["id"].get<std::string>();
    EXPECT_EQ(r.out, std::string("Creating gateway ") + kWho + "OK\n" +
                         View(id, name, c.routing, kCreated, c.group));
  }

  // JSON mode: the created record and nothing else.
  auto j = home_.Run({"gateway-create", "--name", "quiet", "--location", "us-south", "--output", "json"});
  EXPECT_EQ(j.exit_status, 0);
  const auto id = emu_->State()["gateways"].back()["id"].get<std::string>();
  EXPECT_EQ(j.out, RecordJSON(id, "quiet"));
}

TEST_F(Gateways, UpdateSendsOnlyWhatIsGiven) {
  const auto ids = Seed("old");
  struct Case {
    std::vector<std::string> flags;
    std::string body;
    std::string name;
    std::string routing;
  };
  // The cases build on each other, since one gateway is patched four times without a reset. The
  // third sends only global and still expects the name "new" from the second, so the order must
  // stay. Even without flags a PATCH is sent, with an empty object.
  const Case cases[] = {
      {{}, "{}", "old", "local"},
      {{"--name", "new"}, R"({"name":"new"})", "new", "local"},
      {{"--routing", "Global"}, R"({"global":true})", "new", "global"},
      {{"--routing", "LOCAL", "--name", "newer"}, R"({"global":false,"name":"newer"})", "newer", "local"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    emu_->ClearRequests();
    std::vector<std::string> args{"gateway-update", ids[0]};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = home_.Run(args);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    auto requests = ServiceRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[0].path, "/v1/ostrel_gateways/" + ids[0]);
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(r.out, "Updating gateway " + ids[0] + " " + kWho + "OK\n" + View(ids[0], c.name, c.routing));
  }
}

TEST_F(Gateways, DeleteAsksFirst) {
  struct Case {
    const char* name;
    std::string answer;
    bool force;
    int status;
    bool deleted;
    std::string err;
  };
  // An empty line counts as no, and declining is a success with status 0. An answer that is
  // neither yes nor no fails with status 1 and deletes nothing. The forced case supplies no input
  // at all.
  const Case cases[] = {
      {"empty answer", "\n", false, 0, false, ""},
      {"no", "no\n", false, 0, false, ""},
      {"yes", "y\n", false, 0, true, ""},
      {"not an answer", "ok\n", false, 1, false, "input must be 'y', 'n', 'yes' or 'no'\n"},
      {"forced", "", true, 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Four of the steps below count gateways or requests from zero, so the gateways that earlier
    // cases left undeleted must go first.
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    const auto ids = Seed("doomed");
    std::vector<std::string> args{"gateway-delete", ids[0]};
    if (c.force) args.push_back("-f");
    auto r = home_.Run(args, c.answer);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);

    // The output holds the answer right behind the prompt: for "y\n" it reads "?> y" and the line
    // feed, so what follows starts on a new line.
    const std::string question =
        "This will delete gateway " + ids[0] + " and cannot be undone. Continue [y/N] ?> " + c.answer;
    // For the answer that is not understood neither branch adds anything: standard output ends
    // after the question and the reason is on standard error.
    std::string want = c.force ? "" : question;
    if (c.deleted) {
      want += "Deleting gateway " + ids[0] + " " + kWho + "OK\nGateway " + ids[0] + " is deleted.\n";
    } else if (c.status == 0) {
      want += "Aborted.\n";
    }
    EXPECT_EQ(r.out, want);

    auto requests = ServiceRequests();
    ASSERT_EQ(requests.size(), c.deleted ? 1u : 0u);
    if (c.deleted) {
      EXPECT_EQ(requests[0].method, "DELETE");
      EXPECT_EQ(requests[0].path, "/v1/ostrel_gateways/" + ids[0]);
      EXPECT_EQ(requests[0].query, "version=2020-03-31");
    }
    // Looks at the service's own state, so a command that merely says "is deleted" does not pass.
    EXPECT_EQ(emu_->State()["gateways"].size(), c.deleted ? 0u : 1u);
  }
}

TEST_F(Gateways, EpochCreationTimeAndNoResourceGroup) {
  // The queued answer is a success with a hand-written record that lacks crn, location,
  // resource_group and global. Missing texts must show as empty values, a missing global as local,
  // and the epoch as "-".
  emu_->QueueFault({{"method", "GET"},
                    {"path", "/v1/ostrel_gateways/old"},
                    {"status", 200},
                    {"body", "text"},
                    {"text", R"({"created_at":"1970-01-01T00:00:00.000Z","id":"old","name":"relic","status":"available"})"}});
  auto r = home_.Run({"gateway", "old"});
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.out, "Listing gateway for GatewayID: old " + std::string(kWho) + "OK\n" +
                       KeyValueView({{"GatewayID", "old"},
                                     {"CRN", ""},
                                     {"Name", "relic"},
                                     {"Routing", "local"},
                                     {"Location", ""},
                                     {"Created", "-"},
                                     {"Resource group ID", ""},
                                     {"Status", "available"}}));
}

TEST_F(Gateways, ServiceFailuresAsTheUserSeesThem) {
  const std::string more_info = emu_->base_url() + "/docs/errors#";
  // 404 from the service itself: FAILED, the error body's lines, the trace, two empty lines.
  {
    auto r = home_.Run({"gateway", "nope"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "");
    // A pattern is needed because the port and the trace number vary from run to run. Of the three
    // line feeds at the end, the first closes the trace line and the other two are the empty
    // lines.
    std::regex want(
        "Listing gateway for GatewayID: nope under account Demo Account as user demo@example\\.com\\.\\.\\.\n"
        "FAILED\n"
        "Error code: not_found\n"
        "Error message: Gateway nope was not found\\.\n"
        "Error target name: id, type: parameter\n"
        "For more details, refer to: http://127\\.0\\.0\\.1:[0-9]+/docs/errors#not_found\n"
        "Trace ID: trace-[0-9]+\n\n\n");
    EXPECT_TRUE(std::regex_match(r.out, want)) << r.out;
  }
  // 500 while listing: the listing failure on standard error, the error body on standard output.
  {
    // The run asks for JSON, yet the failure is still reported as plain text.
    emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 500}, {"message", "Something broke."}});
    auto r = home_.Run({"gateways", "--output", "json"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
    EXPECT_EQ(r.out.rfind("FAILED\nError code: internal_error\nError message: Something broke.\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("\nTrace ID: "), std::string::npos);
  }
  // 403 with a plain-text body: the server-error text.
  {
    // The path of a fault also catches what lies below it: this one answers the request for g1.
    // The two full stops in the expected text are the one in the body and the one that ends the
    // message.
    emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 403}, {"body", "text"}, {"text", "Forbidden."}});
    auto r = home_.Run({"gateway-update", "g1", "--name", "x"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, std::string("Updating gateway g1 ") + kWho +
                         "FAILED\nError response from server. Status code: 403; description: Forbidden..\n\n");
  }
  // A connection dropped on every attempt.
  {
    // Count 0 keeps the fault in force until ClearFaults, so a repeated attempt is dropped as
    // well. It must be cleared before the next block queues its own fault.
    emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "drop"}, {"count", 0}});
    auto r = home_.Run({"gateway", "g1", "--output", "json"});
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out.rfind("FAILED\n", 0), 0u) << r.out;
    // The wording of a network error is left open; the output only has to be longer than the frame
    // around an empty reason. Without a response there is no trace identifier to show.
    EXPECT_GT(r.out.size(), std::string("FAILED\n\n\n").size());
    EXPECT_EQ(r.out.find("Trace ID"), std::string::npos);
  }
  // A service that never answers, with a one-second time-out.
  {
    emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "stall"}});
    const auto start = std::chrono::steady_clock::now();
    auto r = home_.Run({"gateways"}, "", {{"SKYLOOM_HTTP_TIMEOUT", "1"}});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
    EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho +
                         "FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n\n");
    // The bound is far above the one-second time-out to allow for a slow machine, yet low enough
    // to notice a setting that has no effect.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
  }
}

TEST_F(Gateways, ANextLinkBackToAPageAlreadyReadEndsTheListing) {
  // An empty page whose next link carries the token "loop". Served for each request, it would keep
  // a client that follows links blindly going without end.
  const std::string page =
      R"({"ostrel_gateways":[],"next":{"href":")" + emu_->base_url() + R"(/v1/ostrel_gateways?limit=0&start=loop"}})";
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 200}, {"body", "text"}, {"text", page}, {"count", 0}});
  auto r = home_.Run({"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho +
                       "FAILED\nThe service sent the paging token loop again.\n\n");
  // The first request has no start token and receives "loop"; the second sends it and receives
  // "loop" again, which ends the listing before a third request.
  EXPECT_EQ(ServiceRequests().size(), 2u);
}

// The endpoint's scheme counts in any letter case; any scheme but http and
// https is refused before a request is built, so nothing is resolved or sent
// and the token stays home (the trace shows no request either).
TEST_F(Gateways, EndpointSchemeHTTPOrHTTPSOnly) {
  const std::string port = std::to_string(emu_->port());
  // Tracing is switched on so that a request would leave "REQUEST:" on standard error. That is why
  // the refused cases search standard error instead of comparing it whole.
  const auto listing = [&](const std::string& endpoint) {
    return home_.Run({"gateways"}, "", {{"SKYLOOM_OX_API_ENDPOINT", endpoint}, {"SKYLOOM_TRACE", "true"}});
  };
  for (const std::string& endpoint : {"HTTP://127.0.0.1:" + port, "Http://127.0.0.1:" + port}) {
    SCOPED_TRACE(endpoint);
    const auto r = listing(endpoint);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho + "OK\nNo gateways were found.\n");
    EXPECT_EQ(ServiceRequests().size(), 1u);
    // Each spelling must account for one request of its own, and the refused endpoints below
    // demand an empty log.
    emu_->ClearRequests();
  }
  struct Refused {
    std::string endpoint, scheme;
  };
  // The scheme is what stands before the first colon, even without slashes, so "localhost:http"
  // has the scheme localhost. It is reported in lower case, GOPHER as gopher, and httpx shows that
  // beginning with http is not enough.
  const Refused refused[] = {
      {"ftp://127.0.0.1:" + port, "ftp"},      {"GOPHER://127.0.0.1:" + port, "gopher"},
      {"file:///etc/passwd", "file"},          {"file:127.0.0.1", "file"},
      {"dict://127.0.0.1:" + port, "dict"},    {"httpx://127.0.0.1:" + port, "httpx"},
      {"localhost:http", "localhost"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.endpoint);
    const auto r = listing(c.endpoint);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho + "FAILED\nUnsupported scheme \"" + c.scheme +
                         "\" in the service URL: only http and https are allowed.\n\n");
    EXPECT_NE(r.err.find("FAILED\nFailed to list gateways.\n\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("REQUEST:"), std::string::npos) << r.err;
    EXPECT_TRUE(ServiceRequests().empty());
  }
}

TEST_F(Gateways, VersionFromTheEnvironment) {
  const auto ids = Seed("gw");
  // Replaces the version 2020-03-31 that the requests of the other tests carry.
  auto r = home_.Run({"gateway", ids[0], "--output", "json"}, "", {{"SKYLOOM_OX_VERSION", "2021-06-01"}});
  EXPECT_EQ(r.exit_status, 0) << r.out;
  auto requests = ServiceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, "version=2021-06-01");
}

TEST_F(Gateways, FrenchAnnouncementsAndLabelsSameJSON) {
  const auto ids = Seed("gw", 2);
  // Taken before the locale changes, as the reference for the last check of this test.
  const auto english_json = home_.Run({"gateways", "--output", "json"}).out;

  UseLocale("fr_FR");
  auto r = home_.Run({"gateway", ids[0]});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Affichage de la passerelle d'ID " + ids[0] +
                            " dans le compte Demo Account en tant qu'utilisateur demo@example.com...\n",
                        0),
            0u)
      << r.out;
  // The line feed before the label and the blank after it make sure that it is a whole label at
  // the start of a row and not a part of the announcement.
  for (const char* label : {"ID de passerelle", "Routage", "Emplacement", "ID du groupe de ressources"}) {
    EXPECT_NE(r.out.find(std::string("\n") + label + " "), std::string::npos) << label << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("GatewayID"), std::string::npos);

  // The empty answer declines, so the gateway stays. The comparison below needs both gateways to
  // be there still.
  auto empty_question = home_.Run({"gateway-delete", ids[0]}, "\n");
  EXPECT_NE(empty_question.out.find("Cette opération supprimera la passerelle " + ids[0]), std::string::npos)
      << empty_question.out;

  EXPECT_EQ(home_.Run({"gateways", "--output", "json"}).out, english_json);
}

}  // namespace
