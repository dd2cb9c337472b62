// The seven connection commands run as the host runs them, against the
// service emulator: what they print, what they ask, their exit statuses and
// the requests the service received (or did not).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"

namespace {

using e2e::Emulator;
using e2e::OxHome;

// The account is the a/... segment. SetUp seeds gw-1 under acct-demo, so kDemoVpc counts as the
// gateway's own account and kPartnerVpc as another one, which leads to the warning and the
// question.
const char kDemoVpc[] = "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:vpc-demo";
const char kPartnerVpc[] = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner";
const char kGateway[] = "gw-1";

// The trailing blank belongs to the expected output: the approval text has it between the link and
// the line feed.
const char kDocLink[] = "https://cloud.quorvel.com/docs/vpc?topic=vpc-security-in-your-vpc ";
// Compared exactly, with the blank before the final line feed. It stays uncoloured when colour is
// on; only the heading above it changes.
const char kCrossAccountWarning[] =
    "Be aware that after you connect a ostrel gateway to a network in another account, all resources connected to "
    "that ostrel gateway are accessible from the other network. Make sure that this is a trusted account. Use of "
    "ACLs, security groups, or other network services to control traffic flow are highly recommended. For more "
    "information, see: https://cloud.quorvel.com/docs/vpc?topic=vpc-security-in-your-vpc \n";

// ANSI sequence 35;1 is bold magenta and 0 resets it. Tests that expect it switch colour on
// through SKYLOOM_COLOR.
std::string Magenta(const std::string& text) { return "\x1b[35;1m" + text + "\x1b[0m"; }

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// One emulator process-wide serves the whole suite, while googletest builds a new fixture object,
// and so two new homes, for each test. Whatever a test leaves in the emulator must therefore be
// undone by SetUp, not by the fixture's destruction.
class Connections : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp. The create tests compare the literal connection ID ending
  // in 000000000001, so the emulator's identifiers must be repeatable.
  static void SetUpTestSuite() { emulator_ = new Emulator({"--deterministic"}); }
  static void TearDownTestSuite() {
    delete emulator_;
    emulator_ = nullptr;
  }

  // The order matters: the reset comes before the seeding, and the request log is cleared last, so
  // that Calls() starts empty and shows nothing of the seeding or of the two logins.
  void SetUp() override {
    emu().Reset();
    emu().Seed({{"gateways", {{{"account", "acct-demo"}, {"name", "gw"}, {"id", kGateway}, {"location", "us-south"}}}}});
    demo_.LoginAt(emu(), "demo-key", "Demo Account");
    partner_.LoginAt(emu(), "partner-key", "Partner Account");
    emu().ClearRequests();
  }

  // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
  static Emulator& emu() { return *emulator_; }

  // A connection stored directly in the emulator.
  void SeedConnection(const std::string& id, const std::string& network_id, const std::string& type = "vpc") {
    // The name is the ID with "conn-" in front, so the ID conn-a is listed as conn-conn-a. No
    // status is given: the tests read back attached or pending as the emulator reports it for the
    // network's account.
    nlohmann::json c = {{"gateway_id", kGateway}, {"name", "conn-" + id}, {"id", id}, {"network_type", type}};
    // An empty network_id leaves the key out altogether instead of storing an empty string; the
    // classic connections are seeded this way.
    if (!network_id.empty()) c["network_id"] = network_id;
    emu().Seed({{"connections", {c}}});
    // Keeps the seeding out of the log, but also drops anything logged earlier, so connections
    // must be seeded before the run whose requests are checked.
    emu().ClearRequests();
  }

  // "METHOD path" of every service request since the last clear.
  std::vector<std::string> Calls() {
    // The query is left out, so a test that cares about the version or the paging token has to
    // look at Requests() itself.
    std::vector<std::string> out;
    for (const auto& r : emu().Requests()) out.push_back(r.method + " " + r.path);
    return out;
  }

  nlohmann::json StoredConnection(const std::string& id) {
    // The state is held in a named local because the loop refers into it; ranging over a member of
    // a temporary would leave the loop with dangling references.
    const nlohmann::json state = emu().State();
    for (const auto& c : state.at("connections")) {
      if (c.at("id") == id) return c;
    }
    // An unknown ID gives an empty object, not null: value("request_status", "") then returns ""
    // and the comparison fails with a readable message, whereas on null it would throw.
    return nlohmann::json::object();
  }

  // Owning pointer, shared by all tests of the suite. Of the two homes below, demo_ is logged in
  // to the account that owns gw-1 and partner_ to the one that owns kPartnerVpc.
  static Emulator* emulator_;
  OxHome demo_;
  OxHome partner_;
};

Emulator* Connections::emulator_ = nullptr;

// ---- connection-create -------------------------------------------------

TEST_F(Connections, CreateWithANetworkOfTheSameAccountAsksNothing) {
  // The network's account, acct-demo, equals the gateway's, so no answer is supplied and none is
  // needed.
  auto r = demo_.Run({"connection-create", kGateway, "--name", "same", "--network-id", kDemoVpc, "--network-type",
                      "vpc"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // Five rows, without the account and request rows of a cross-account connection. The label
  // column is the longest label plus three blanks, here 13 + 3 = 16 for "Connection ID"; the exact
  // comparison also covers the trailing blanks and the blank row.
  EXPECT_EQ(r.out,
            "Creating connection for gateway gw-1 under account Demo Account as user demo@example.com...\n"
            "OK\n"
            "                   \n"
            "Name            same   \n"
            "NetworkID       crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:vpc-demo   \n"
            "Network Type    vpc   \n"
            "Connection ID   c0000000-0000-4000-8000-000000000001   \n"
            "Status          attached   \n");
  EXPECT_EQ(r.err, "");
  const auto requests = emu().Requests();
  // The gateway is read first to learn its account; only then is the connection posted.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /v1/ostrel_gateways/gw-1");
  EXPECT_EQ(requests[0].query, "version=2020-03-31");
  EXPECT_EQ(requests[1].method + " " + requests[1].path, "POST /v1/ostrel_gateways/gw-1/connections");
  // Comparing the text, not the parsed document, fixes the key order and rules out extra fields.
  // The std::string is needed because two character arrays cannot be joined with +.
  EXPECT_EQ(requests[1].body, std::string(R"({"name":"same","network_id":")") + kDemoVpc + R"(","network_type":"vpc"})");
}

TEST_F(Connections, CreateAcrossAccountsWarnsAndAsksAndNoSendsNothing) {
  auto r = demo_.Run({"connection-create", kGateway, "--name", "x", "--network-id", kPartnerVpc, "--network-type",
                      "vpc"},
                     "n\n", {{"SKYLOOM_COLOR", "true"}});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // The answer read from standard input shows up in the output after the prompt. With colour on,
  // the heading is magenta and the prompt mark cyan.
  EXPECT_EQ(r.out, Magenta("Cross account connection request") + "\n" + kCrossAccountWarning +
                       "Continue [y/N] ?\x1b[36;1m>\x1b[0m n\nAborted.\n");
  // The gateway read precedes the question, so it is logged even when the user declines; what must
  // be missing is the POST.
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1"});
  EXPECT_TRUE(emu().State().at("connections").empty());
}

TEST_F(Connections, CreateAcrossAccountsAnsweredYesMakesAPendingRequestShownInSevenRows) {
  // Uses the short name cc and leaves colour off, so the same heading and prompt come without
  // escape sequences.
  auto r = demo_.Run({"cc", kGateway, "--name", "cross", "--network-id", kPartnerVpc, "--network-type", "vpc"}, "y\n");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // Seven rows: the response now carries the network's account and the request status. "Network
  // Account ID" is the longest label, so the first column grows to 18 + 3 = 21.
  EXPECT_EQ(r.out,
            std::string("Cross account connection request\n") + kCrossAccountWarning +
                "Continue [y/N] ?> y\n"
                "Creating connection for gateway gw-1 under account Demo Account as user demo@example.com...\n"
                "OK\n"
                "                        \n"
                "Name                 cross   \n"
                "NetworkID            crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner   \n"
                "Network Account ID   acct-partner   \n"
                "Network Type         vpc   \n"
                "Connection ID        c0000000-0000-4000-8000-000000000001   \n"
                "Status               pending   \n"
                "Request Status       pending   \n");
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1", "POST /v1/ostrel_gateways/gw-1/connections"}));
}

TEST_F(Connections, CreateAcrossAccountsAsksInJSONModeToo) {
  auto r = demo_.Run({"connection-create", kGateway, "--name", "cross", "--network-id", kPartnerVpc,
                      "--network-type", "vpc", "--output", "json"},
                     "yes\n");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // In JSON mode the warning and the question still go to standard output ahead of the document,
  // so the output as a whole is not valid JSON. The test cuts at the end of the echoed answer and
  // parses the rest.
  const std::string question = "Continue [y/N] ?> yes\n";
  const auto at = r.out.find(question);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("Cross account connection request\n", 0), 0u) << r.out;
  const std::string json = r.out.substr(at + question.size());
  EXPECT_EQ(json.back(), '}');  // no line feed after the document
  const auto doc = nlohmann::json::parse(json);
  EXPECT_EQ(doc.at("request_status"), "pending");
  EXPECT_EQ(doc.at("network_account_id"), "acct-partner");
  // The progress line belongs to the table output only; in JSON mode it would stand between the
  // answer and the document.
  EXPECT_FALSE(Contains(r.out, "Creating connection")) << r.out;
}

// "vpc-1234" is not a CRN and has no account segment, so it cannot match the gateway's acct-demo.
// The answer is an empty line, which takes the default N and ends the run with status 0.
TEST_F(Connections, ANetworkIDWithoutAnAccountCountsAsAnotherAccount) {
  auto r = demo_.Run({"connection-create", kGateway, "--name", "x", "--network-id", "vpc-1234", "--network-type",
                      "vpc"},
                     "\n");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "Cross account connection request\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Continue [y/N] ?> \nAborted.\n")) << r.out;
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1"});
}

// In the queued answer the segment after "global:" is empty, where an account would stand.
// Comparing the two missing accounts as plain strings would find them equal and skip the question,
// so an unknown account has to count as different.
TEST_F(Connections, AGatewayWhoseCRNNamesNoAccountIsNeverTakenForTheSameAccount) {
  // Neither the gateway's CRN nor the network identifier tells an account:
  // two unknown accounts are not the same account, so the user is asked.
  emu().QueueFault({{"method", "GET"},
                    {"path", "/v1/ostrel_gateways/gw-1"},
                    {"status", 200},
                    {"body", "json"},
                    {"text", R"({"id":"gw-1","crn":"crn:v1:quorvel:public:ostrel-gateway:global::gateway:gw-1"})"}});
  auto r = demo_.Run({"connection-create", kGateway, "--name", "x", "--network-id", "vpc-1234", "--network-type",
                      "vpc"},
                     "n\n");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, std::string("Cross account connection request\n") + kCrossAccountWarning +
                       "Continue [y/N] ?> n\nAborted.\n");
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1"});
}

TEST_F(Connections, ClassicNetworkNeverReadsTheGatewayAndSendsNoNetworkID) {
  // A classic connection names no network, so there is no account to compare: the gateway read and
  // the question both fall away, and the POST is the only request.
  auto r = demo_.Run({"connection-create", kGateway, "--name", "classic-1", "--network-type", "classic"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_FALSE(Contains(r.out, "Continue")) << r.out;
  const auto requests = emu().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method + " " + requests[0].path, "POST /v1/ostrel_gateways/gw-1/connections");
  // The network_id key must be absent, not sent as an empty string or null.
  EXPECT_EQ(requests[0].body, R"({"name":"classic-1","network_type":"classic"})");
}

TEST_F(Connections, CreateAGatewayThatCannotBeReadStopsBeforeTheWarning) {
  // The "y" stands ready on purpose: if the command went on to the question after the failed read,
  // it would be accepted and a POST would appear among the calls.
  auto r = demo_.Run({"connection-create", "no-such-gw", "--name", "x", "--network-id", kPartnerVpc,
                      "--network-type", "vpc"},
                     "y\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out.rfind("FAILED\nError code: not_found\n", 0), 0u) << r.out;
  EXPECT_FALSE(Contains(r.out, "Cross account")) << r.out;
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/no-such-gw"});
}

// Two kinds of usage error are told apart. A missing flag gives status 1 with the message on
// standard output and nothing on standard error. A wrong number of arguments gives status 2 with
// the command's help on standard output and the message on standard error.
TEST_F(Connections, MissingFlagsAndArgumentsFailBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // exact, or the start of standard output for status 2
    std::string err;  // exact
  };
  // The first case lacks both required flags, and only --name is reported. Its network belongs to
  // another account, yet the gateway is not read, so the flags are checked before the accounts are
  // compared.
  const Case cases[] = {
      {"create without --name and --network-type",
       {"connection-create", kGateway, "--network-id", kPartnerVpc},
       1,
       "FAILED\nIncorrect Usage: Flag '--name' is required.\n\n",
       ""},
      {"create without --network-type",
       {"connection-create", kGateway, "--name", "x"},
       1,
       "FAILED\nIncorrect Usage: Flag '--network-type' is required.\n\n",
       ""},
      {"update without --name",
       {"connection-update", kGateway, "conn-1"},
       1,
       "FAILED\nIncorrect Usage: Flag '--name' is required.\n\n",
       ""},
      {"create without a gateway",
       {"connection-create", "--name", "x", "--network-type", "classic"},
       2,
       "NAME:\n    connection-create, cc - Create a connection\n",
       "FAILED\nIncorrect Usage: GATEWAY_ID is required.\n\n"},
      {"list with two arguments", {"connections", kGateway, "x"}, 2, "NAME:\n    connections, cs - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID is required.\n\n"},
      {"show with one argument", {"connection", kGateway}, 2, "NAME:\n    connection, c - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID and CONNECTION_ID are required.\n\n"},
      {"approve with three arguments", {"connection-approve", kGateway, "a", "b"}, 2, "NAME:\n    connection-approve, ca - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID and CONNECTION_ID are required.\n\n"},
      {"reject with one argument", {"connection-reject", kGateway}, 2, "NAME:\n    connection-reject, cr - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID and CONNECTION_ID are required.\n\n"},
      {"delete with one argument", {"connection-delete", kGateway, "-f"}, 2, "NAME:\n    connection-delete, cd - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID and CONNECTION_ID are required.\n\n"},
      {"update with one argument", {"connection-update", kGateway, "--name", "n"}, 2, "NAME:\n    connection-update, cu - ",
       "FAILED\nIncorrect Usage: GATEWAY_ID and CONNECTION_ID are required.\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = demo_.Run(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    // With status 2 the table holds only the start of the help, so standard output is matched by
    // its beginning; with status 1 it must match in full.
    if (c.status == 1) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    }
    EXPECT_EQ(r.err, c.err);
  }
  // The log is not cleared between the cases, so this one check covers them all.
  EXPECT_TRUE(Calls().empty());
}

// ---- connection-update, connection-delete ------------------------------

TEST_F(Connections, UpdateSendsOnlyTheName) {
  // A classic connection needs no network. The update is expected to send one PATCH, with no
  // gateway read and no question.
  SeedConnection("conn-1", "", "classic");
  auto r = demo_.Run({"connection-update", kGateway, "conn-1", "--name", "renamed"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("Updating connection conn-1 on gateway gw-1 under account Demo Account as user "
                        "demo@example.com...\nOK\n",
                        0),
            0u)
      << r.out;
  EXPECT_TRUE(Contains(r.out, "Name            renamed   \n")) << r.out;
  const auto requests = emu().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method + " " + requests[0].path, "PATCH /v1/ostrel_gateways/gw-1/connections/conn-1");
  // Fields the user did not name are left out of the body, so the PATCH cannot overwrite them.
  EXPECT_EQ(requests[0].body, R"({"name":"renamed"})");
}

TEST_F(Connections, DeleteAsksUnlessForced) {
  // The four runs below share this connection and build on each other: the first two must leave it
  // in place for the forced delete, and the last one needs it gone.
  SeedConnection("conn-1", "", "classic");
  auto no = demo_.Run({"connection-delete", kGateway, "conn-1"}, "n\n");
  EXPECT_EQ(no.exit_status, 0);
  EXPECT_EQ(no.out, "This will delete connection conn-1 and cannot be undone. Continue [y/N] ?> n\nAborted.\n");
  // Unlike creation across accounts and approval, deletion asks without reading the gateway, so a
  // declined run sends nothing at all.
  EXPECT_TRUE(Calls().empty());

  // An answer that is neither yes nor no is an error with status 1; it is not taken as a no, which
  // would end with status 0.
  auto garbled = demo_.Run({"connection-delete", kGateway, "conn-1"}, "maybe\n");
  EXPECT_EQ(garbled.exit_status, 1);
  EXPECT_EQ(garbled.err, "input must be 'y', 'n', 'yes' or 'no'\n");
  EXPECT_TRUE(Calls().empty());

  auto forced = demo_.Run({"connection-delete", kGateway, "conn-1", "-f"});
  ASSERT_EQ(forced.exit_status, 0) << forced.out << forced.err;
  EXPECT_EQ(forced.out,
            "Deleting connection conn-1 on gateway gw-1 under account Demo Account as user demo@example.com...\n"
            "OK\nConnection conn-1 is deleted.\n");
  // The log still spans the two earlier runs, so a single entry also proves again that they sent
  // nothing.
  EXPECT_EQ(Calls(), std::vector<std::string>{"DELETE /v1/ostrel_gateways/gw-1/connections/conn-1"});

  // --force is the long form of -f. The connection is already gone, and the service's not_found is
  // reported as a failure, not passed over as done.
  auto gone = demo_.Run({"connection-delete", kGateway, "conn-1", "--force"});
  EXPECT_EQ(gone.exit_status, 1);
  EXPECT_TRUE(Contains(gone.out, "FAILED\nError code: not_found\n")) << gone.out;
}

// ---- connection-approve, connection-reject -----------------------------

TEST_F(Connections, ApproveReadsTheGatewayShowsTheRequestingAccountAndAsks) {
  // A connection from the demo account's gateway to the partner's network starts as pending, so it
  // is the partner who has to approve it.
  SeedConnection("conn-x", kPartnerVpc);
  auto r = partner_.Run({"connection-approve", kGateway, "conn-x"}, "y\n", {{"SKYLOOM_COLOR", "true"}});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // The text names acct-demo, the account that owns the gateway and made the request, not the
  // partner account running the command. This is why the gateway is read before the question.
  EXPECT_EQ(r.out.rfind(Magenta("Approve connection request") + "\n" +
                            "Carefully examine the originating account identifier acct-demo and gateway identifier "
                            "gw-1 to ensure",
                        0),
            0u)
      << r.out;
  EXPECT_TRUE(Contains(r.out, std::string("For more information, see: ") + kDocLink + "\nContinue [y/N] ?")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Approving connection \x1b[36;1mconn-x\x1b[0m on gateway \x1b[36;1mgw-1\x1b[0m")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Approval submitted for connection conn-x.\n")) << r.out;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1",
                                               "POST /v1/ostrel_gateways/gw-1/connections/conn-x/actions"}));
  EXPECT_EQ(emu().Requests()[1].body, R"({"action":"approve"})");
  // Checks the emulator's own record, since the command's "submitted" message alone would not show
  // that the action took effect.
  EXPECT_EQ(StoredConnection("conn-x").value("request_status", ""), "approved");
}

TEST_F(Connections, ApproveAnsweredNoApprovesNothing) {
  SeedConnection("conn-x", kPartnerVpc);
  auto r = partner_.Run({"ca", kGateway, "conn-x"}, "no\n");
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "Continue [y/N] ?> no\nAborted.\n")) << r.out;
  // The read for the warning text has happened, but no action was posted, and the stored request
  // stays pending.
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/gw-1"});
  EXPECT_EQ(StoredConnection("conn-x").value("request_status", ""), "pending");
}

TEST_F(Connections, ApproveStopsWhenTheGatewayCannotBeRead) {
  // No connection is seeded, because the run must end at the gateway read. The waiting "y" would
  // let a wrongly shown question go through to a POST.
  auto r = partner_.Run({"connection-approve", "gw-unknown", "conn-x"}, "y\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out.rfind("FAILED\nError code: not_found\n", 0), 0u) << r.out;
  EXPECT_TRUE(Contains(r.out, "Trace ID: trace-")) << r.out;
  EXPECT_FALSE(Contains(r.out, "Approve connection request")) << r.out;
  EXPECT_FALSE(Contains(r.out, "Continue")) << r.out;
  EXPECT_EQ(Calls(), std::vector<std::string>{"GET /v1/ostrel_gateways/gw-unknown"});
}

TEST_F(Connections, ApproveByAnAccountThatDoesNotOwnTheNetworkShowsTheErrorItems) {
  SeedConnection("conn-x", kPartnerVpc);
  auto r = demo_.Run({"connection-approve", kGateway, "conn-x"}, "y\n");
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  // The approval text, the question and the answer come before the failure on the same stream, so
  // the error items are checked only in the part from FAILED on.
  const auto failed = r.out.find("FAILED\n");
  ASSERT_NE(failed, std::string::npos) << r.out;
  const std::string tail = r.out.substr(failed);
  EXPECT_TRUE(Contains(tail, "\nError code: ")) << tail;
  EXPECT_TRUE(Contains(tail, "\nError message: ")) << tail;
  EXPECT_TRUE(Contains(tail, "\nTrace ID: trace-")) << tail;
  // The report closes with an empty line. Taking the last two characters cannot go out of range,
  // as the tail holds at least "FAILED\n".
  EXPECT_EQ(tail.substr(tail.size() - 2), "\n\n") << tail;
  // The action did reach the service: the refusal is the service's answer, not a check made by the
  // command beforehand.
  EXPECT_EQ(emu().Requests().back().path, "/v1/ostrel_gateways/gw-1/connections/conn-x/actions");
  EXPECT_EQ(StoredConnection("conn-x").value("request_status", ""), "pending");
}

TEST_F(Connections, RejectAsksNothing) {
  SeedConnection("conn-x", kPartnerVpc);
  // No input is given and the gateway is not read: unlike approval, rejection goes straight to its
  // one POST.
  auto r = partner_.Run({"connection-reject", kGateway, "conn-x"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "Rejection connection conn-x on gateway gw-1 under account Partner Account as user partner@example.com...\n"
            "OK\nRejection submitted for connection conn-x.\n");
  EXPECT_EQ(Calls(), std::vector<std::string>{"POST /v1/ostrel_gateways/gw-1/connections/conn-x/actions"});
  EXPECT_EQ(emu().Requests()[0].body, R"({"action":"reject"})");
  EXPECT_EQ(StoredConnection("conn-x").value("request_status", ""), "rejected");
}

// ---- connections, connection -------------------------------------------

TEST_F(Connections, ListGathersTwoPagesUnderOneOK) {
  // Three connections at two to a page make two pages, of two and one. SeedConnection clears the
  // log each time, so the two requests counted below are both the listing's.
  emu().SetPageSize(2);
  SeedConnection("conn-a", "", "classic");
  SeedConnection("conn-b", kDemoVpc);
  SeedConnection("conn-c", kPartnerVpc);
  auto r = demo_.Run({"connections", kGateway});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("Listing connections for gateway gw-1 under account Demo Account as user demo@example.com...\n"
                        "OK\n",
                        0),
            0u)
      << r.out;
  size_t ok = 0;
  // Stepping one past each match keeps find from returning the same place for ever. A second "OK"
  // would mean that each page was reported by itself.
  for (size_t at = 0; (at = r.out.find("OK\n", at)) != std::string::npos; ++at) ++ok;
  EXPECT_EQ(ok, 1u);
  const auto a = r.out.find("conn-conn-a");
  const auto b = r.out.find("conn-conn-b");
  const auto c = r.out.find("conn-conn-c");
  // Checking only c is enough: npos is the largest size_t, so if a or b were missing, one of the
  // two comparisons below would fail.
  ASSERT_NE(c, std::string::npos) << r.out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  const auto requests = emu().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].query, "version=2020-03-31");
  // The second request starts with the token taken from the first page's next link, not with the
  // version.
  EXPECT_EQ(requests[1].query.rfind("start=", 0), 0u) << requests[1].query;

  auto json = demo_.Run({"connections", kGateway, "--output", "json"});
  ASSERT_EQ(json.exit_status, 0);
  // The pages are joined into one array in the service's order, so the connection from the second
  // page is the third element.
  const auto doc = nlohmann::json::parse(json.out);
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[2].at("id"), "conn-c");
}

TEST_F(Connections, ListWithoutConnections) {
  auto r = demo_.Run({"cs", kGateway});
  ASSERT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out,
            "Listing connections for gateway gw-1 under account Demo Account as user demo@example.com...\n"
            "OK\nNo gateway connections were found.\n");
  auto json = demo_.Run({"cs", kGateway, "--output", "json"});
  EXPECT_EQ(json.exit_status, 0);
  // An empty listing is still a valid JSON document, an empty array without a line feed, where the
  // table output has a sentence instead.
  EXPECT_EQ(json.out, "[]");
}

TEST_F(Connections, ListFailureIsReportedOnBothStreams) {
  auto r = demo_.Run({"connections", "gw-unknown"});
  EXPECT_EQ(r.exit_status, 1);
  // Standard error gets the general message, standard output the details from the service; a
  // script that reads just one of them still learns of the failure.
  EXPECT_EQ(r.err, "FAILED\nFailed to list connections.\n\n");
  EXPECT_TRUE(Contains(r.out, "FAILED\nError code: not_found\n")) << r.out;
}

TEST_F(Connections, ListStopsWhenTheServiceSendsTheSameNextPageAgain) {
  // Without a stop, a next link that leads back to a page already read
  // would be followed for ever.
  emu().QueueFault({{"method", "GET"},
                    {"path", "/v1/ostrel_gateways/gw-1/connections"},
                    {"status", 200},
                    {"body", "json"},
                    {"count", 4},
                    {"text", R"({"connections":[{"id":"loop"}],"next":{"href":"http://x/v1/c?start=AAA"}})"}});
  // The first page points to AAA, and the page fetched with AAA points to AAA again, so the run
  // stops after two requests. The fault's count of 4 covers this run and the German one, two
  // requests each.
  auto r = demo_.Run({"connections", kGateway});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "FAILED\nFailed to list connections.\n\n");
  EXPECT_TRUE(Contains(r.out, "FAILED\nThe service sent the paging token AAA again.\n\n")) << r.out;
  EXPECT_EQ(emu().Requests().size(), 2u);
  // The same refusal in the user's language, as every listing says it.
  emu().ClearRequests();
  auto de = demo_.Run({"connections", kGateway}, "", {{"LC_ALL", "de_DE.UTF-8"}});
  EXPECT_EQ(de.exit_status, 1);
  EXPECT_TRUE(Contains(de.out, "\nDer Service hat das Paging-Token AAA erneut gesendet.\n\n")) << de.out;
  EXPECT_EQ(emu().Requests().size(), 2u);
  // Drops whatever is left of the fault, for instance if a run stopped sooner than expected.
  emu().ClearFaults();
}

TEST_F(Connections, ShowFiveRowsOrSevenWithTheRequestFields) {
  // Same gateway, two networks: the demo network gives a connection attached at once with five
  // rows, the partner's a pending one with the two additional rows.
  SeedConnection("conn-same", kDemoVpc);
  SeedConnection("conn-cross", kPartnerVpc);
  auto same = demo_.Run({"connection", kGateway, "conn-same"});
  ASSERT_EQ(same.exit_status, 0) << same.out << same.err;
  EXPECT_EQ(same.out,
            "Listing Connection for gateway gw-1 and connection conn-same under account Demo Account as user "
            "demo@example.com...\n"
            "OK\n"
            "                   \n"
            "Name            conn-conn-same   \n"
            "NetworkID       crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:vpc-demo   \n"
            "Network Type    vpc   \n"
            "Connection ID   conn-same   \n"
            "Status          attached   \n");

  auto cross = demo_.Run({"c", kGateway, "conn-cross"});
  ASSERT_EQ(cross.exit_status, 0) << cross.out << cross.err;
  EXPECT_TRUE(Contains(cross.out,
                       "OK\n"
                       "                        \n"
                       "Name                 conn-conn-cross   \n"
                       "NetworkID            crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner   \n"
                       "Network Account ID   acct-partner   \n"
                       "Network Type         vpc   \n"
                       "Connection ID        conn-cross   \n"
                       "Status               pending   \n"
                       "Request Status       pending   \n"))
      << cross.out;

  auto json = demo_.Run({"connection", kGateway, "conn-cross", "--output", "json"});
  ASSERT_EQ(json.exit_status, 0);
  // The JSON keys are in alphabetical order, unlike the table's rows, with an indent of four
  // blanks and no line feed at the end. The exact comparison fixes all of this for scripts that
  // read it.
  EXPECT_EQ(json.out,
            "{\n"
            "    \"id\": \"conn-cross\",\n"
            "    \"name\": \"conn-conn-cross\",\n"
            "    \"network_account_id\": \"acct-partner\",\n"
            "    \"network_id\": \"crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner\",\n"
            "    \"network_type\": \"vpc\",\n"
            "    \"request_status\": \"pending\",\n"
            "    \"status\": \"pending\"\n"
            "}");
}

}  // namespace
