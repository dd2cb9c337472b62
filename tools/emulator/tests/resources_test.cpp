// The gateway service's resources: gateways, connections (with requests
// across accounts), locations, the version parameter, routing on the raw
// path, and the request log.
#include <gtest/gtest.h>

#include <regex>

#include "support/emulator.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::ErrorCode;
using emutest::Json;

// These tests drive the service's resources over HTTP as two accounts, demo and partner, that
// share one emulator per test. The fixture logs both in and offers helpers that create gateways
// and connections as demo; requests as partner are written out in the tests. Which account a
// network belongs to is read from its CRN, and that decides whether a connection attaches at once
// or waits for the other account. Control calls such as State, Reset and Requests let a test look
// behind the service's own answers.
constexpr const char* kPartnerVpc = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:r006-1111";
// The a/acct-demo part names the owning account, the same one that owns the gateways made by
// CreateGateway.
constexpr const char* kDemoVpc = "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:r006-2222";

class Resources : public ::testing::Test {
 protected:
  Resources()
      : demo_(emutest::Bearer(emu_.Login("demo-key"))), partner_(emutest::Bearer(emu_.Login("partner-key"))) {}

  // Yields an empty id when the answer has none, after recording the failure; a later request with
  // that id then fails in its own way instead of throwing here. Names must differ within a test,
  // since a second gateway of the same name is refused as a conflict.
  std::string CreateGateway(const std::string& name) {
    const auto answer = Api(emu_, demo_, "POST", "/v1/ostrel_gateways",
                            nlohmann::json{{"name", name}, {"location", "us-south"}}.dump());
    EXPECT_EQ(answer.status, 201) << answer.body;
    return Json(answer).value("id", "");
  }

  // Returns the answer unchecked, because the refusal tests use it as well as the successful ones.
  e2e::HttpAnswer CreateConnection(const std::string& gateway, const nlohmann::json& body) {
    return Api(emu_, demo_, "POST", "/v1/ostrel_gateways/" + gateway + "/connections", body.dump());
  }

  // Must stay the first member: members are initialized in declaration order, and both tokens
  // below come from logins on this emulator.
  e2e::Emulator emu_;
  std::string demo_;
  std::string partner_;
};

TEST_F(Resources, GatewayLifecycle) {
  const auto created = Api(emu_, demo_, "POST", "/v1/ostrel_gateways",
                           R"({"global":true,"location":"eu-de","name":"edge",)"
                           R"("resource_group":{"id":"0d4a8c3e-1f2b-4c5d-9e6f-7a8b9c0d1e2f"}})");
  ASSERT_EQ(created.status, 201) << created.body;
  const auto g = Json(created);
  const std::string id = g["id"];
  // The pattern is that of a random UUID: the third group starts with the version digit 4, the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")))
      << id;
  // For a global gateway the CRN has the word global in its region part, although the location is
  // eu-de. The id closes the CRN.
  EXPECT_EQ(g["crn"], "crn:v1:quorvel:public:ostrel-gateway:global:a/acct-demo::gateway:" + id);
  // UTC with exactly three digits of milliseconds.
  EXPECT_TRUE(std::regex_match(g["created_at"].get<std::string>(),
                               std::regex(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$)")));
  EXPECT_EQ(g["status"], "available");
  EXPECT_EQ(g["global"], true);
  EXPECT_EQ(g["location"], "eu-de");
  EXPECT_EQ(g["resource_group"]["id"], "0d4a8c3e-1f2b-4c5d-9e6f-7a8b9c0d1e2f");

  // The whole documents are compared, so a field that the creation reports but the store drops
  // would show.
  EXPECT_EQ(Json(Api(emu_, demo_, "GET", "/v1/ostrel_gateways/" + id)), g);
  const auto updated = Api(emu_, demo_, "PATCH", "/v1/ostrel_gateways/" + id, R"({"name":"edge-2"})");
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(Json(updated)["name"], "edge-2");
  EXPECT_EQ(Json(updated)["global"], true) << "fields not in the body stay";
  // A body that holds just one false value must still count as an update; false is not the same as
  // absent.
  EXPECT_EQ(Json(Api(emu_, demo_, "PATCH", "/v1/ostrel_gateways/" + id, R"({"global":false})"))["global"], false);

  const auto deleted = Api(emu_, demo_, "DELETE", "/v1/ostrel_gateways/" + id);
  EXPECT_EQ(deleted.status, 204);
  EXPECT_EQ(deleted.body, "");
  // The id is looked up again because the 204 by itself does not prove that the record went away.
  const auto gone = Api(emu_, demo_, "GET", "/v1/ostrel_gateways/" + id);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(ErrorCode(gone), "not_found");
}

TEST_F(Resources, GatewayRequestsThatAreRefused) {
  // Serves two purposes: its name causes the 409 case, and its id gives the PATCH case an existing
  // target.
  const std::string taken = CreateGateway("taken");
  // An empty target marks the cases in which the body as a whole is at fault: name=x is not JSON,
  // and [] is JSON but not an object. A nested field is named with a dot, as in resource_group.id.
  // A location that is well formed but unknown gives 404, not 400.
  const struct {
    std::string method;
    std::string path;
    std::string body;
    int status;
    std::string code;
    std::string target;
  } cases[] = {
      {"POST", "/v1/ostrel_gateways", R"({"location":"us-south"})", 400, "missing_field", "name"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"x"})", 400, "missing_field", "location"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"","location":"us-south"})", 400, "invalid_field", "name"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"x","location":"mars-1"})", 404, "not_found", "location"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"x","location":"us-south","global":"yes"})", 400, "invalid_field",
       "global"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"x","location":"us-south","resource_group":{"id":"rg1"}})", 400,
       "invalid_field", "resource_group.id"},
      {"POST", "/v1/ostrel_gateways", R"({"name":"taken","location":"us-south"})", 409, "conflict", "name"},
      {"POST", "/v1/ostrel_gateways", "name=x", 400, "invalid_body", ""},
      {"POST", "/v1/ostrel_gateways", "[]", 400, "invalid_body", ""},
      {"PATCH", "/v1/ostrel_gateways/" + taken, R"({"name":7})", 400, "invalid_field", "name"},
      {"PATCH", "/v1/ostrel_gateways/nope", R"({"name":"y"})", 404, "not_found", "id"},
      {"DELETE", "/v1/ostrel_gateways/nope", "", 404, "not_found", "id"},
  };
  // The cases run against one emulator, so a request wrongly accepted early on would still be
  // counted at the end.
  for (const auto& c : cases) {
    const auto answer = Api(emu_, demo_, c.method, c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.body;
    const auto doc = Json(answer);
    EXPECT_EQ(doc["errors"][0]["code"], c.code) << c.body;
    if (!c.target.empty()) {
      EXPECT_EQ(doc["errors"][0]["target"]["name"], c.target) << c.body;
    }
  }
  EXPECT_EQ(emu_.State()["gateways"].size(), 1u) << "nothing refused was stored";
}

TEST_F(Resources, AccountsSeeOnlyTheirOwnGateways) {
  const std::string id = CreateGateway("mine");
  EXPECT_TRUE(Json(Api(emu_, partner_, "GET", "/v1/ostrel_gateways"))["ostrel_gateways"].empty());
  // Another account's gateway answers 404, just as an unknown id does, and not 403. A pending
  // connection to the reader's own network changes this, as the cross-account test shows.
  EXPECT_EQ(Api(emu_, partner_, "GET", "/v1/ostrel_gateways/" + id).status, 404);
  EXPECT_EQ(Api(emu_, partner_, "DELETE", "/v1/ostrel_gateways/" + id).status, 404);
  EXPECT_EQ(Api(emu_, partner_, "GET", "/v1/ostrel_gateways/" + id + "/connections").status, 404);
}

TEST_F(Resources, AGatewayWithConnectionsCannotBeDeleted) {
  const std::string gw = CreateGateway("busy");
  const auto conn = CreateConnection(gw, {{"name", "c"}, {"network_type", "vpc"}, {"network_id", kDemoVpc}});
  ASSERT_EQ(conn.status, 201);
  // The gateway is refused as long as a connection hangs on it; connections are not removed along
  // with it. Once the connection is deleted, the same request succeeds.
  const auto refused = Api(emu_, demo_, "DELETE", "/v1/ostrel_gateways/" + gw);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(ErrorCode(refused), "conflict");
  EXPECT_EQ(Api(emu_, demo_, "DELETE", "/v1/ostrel_gateways/" + gw + "/connections/" + Json(conn)["id"].get<std::string>())
                .status,
            204);
  EXPECT_EQ(Api(emu_, demo_, "DELETE", "/v1/ostrel_gateways/" + gw).status, 204);
}

TEST_F(Resources, ConnectionsWithinOneAccountAttachAtOnce) {
  const std::string gw = CreateGateway("g");
  const auto vpc = CreateConnection(gw, {{"name", "v"}, {"network_type", "vpc"}, {"network_id", kDemoVpc}});
  ASSERT_EQ(vpc.status, 201);
  // The id is generated, so it is copied from the answer into the expected value. Comparing the
  // whole object also proves that request_status and network_account_id are absent when both ends
  // belong to one account.
  EXPECT_EQ(Json(vpc), (nlohmann::json{{"id", Json(vpc)["id"]},
                                       {"name", "v"},
                                       {"network_id", kDemoVpc},
                                       {"network_type", "vpc"},
                                       {"status", "attached"}}));
  const auto classic = CreateConnection(gw, {{"name", "c"}, {"network_type", "classic"}});
  ASSERT_EQ(classic.status, 201);
  // A classic connection is made without a network, and the field is left out rather than sent
  // empty or null.
  EXPECT_FALSE(Json(classic).contains("network_id"));
  EXPECT_EQ(Json(classic)["status"], "attached");

  const std::string path = "/v1/ostrel_gateways/" + gw + "/connections/" + Json(vpc)["id"].get<std::string>();
  const auto renamed = Api(emu_, demo_, "PATCH", path, R"({"name":"v2"})");
  EXPECT_EQ(Json(renamed)["name"], "v2");
  EXPECT_EQ(Json(Api(emu_, demo_, "GET", path))["name"], "v2");
  // Still two: the rename changed the record in place and added none.
  EXPECT_EQ(Json(Api(emu_, demo_, "GET", "/v1/ostrel_gateways/" + gw + "/connections"))["connections"].size(), 2u);
  EXPECT_EQ(Api(emu_, demo_, "DELETE", path).status, 204);
  EXPECT_EQ(Api(emu_, demo_, "GET", path).status, 404);
}

TEST_F(Resources, ConnectionRequestsThatAreRefused) {
  const std::string gw = CreateGateway("g");
  // Occupies the demo network on this gateway, which is what turns the last case below into a 409.
  ASSERT_EQ(CreateConnection(gw, {{"name", "first"}, {"network_type", "vpc"}, {"network_id", kDemoVpc}}).status, 201);
  const struct {
    nlohmann::json body;
    int status;
    std::string target;
  } cases[] = {
      {{{"network_type", "vpc"}, {"network_id", kDemoVpc}}, 400, "name"},
      {{{"name", "n"}}, 400, "network_type"},
      {{{"name", "n"}, {"network_type", "direct"}}, 400, "network_type"},
      {{{"name", "n"}, {"network_type", "vpc"}}, 400, "network_id"},
      {{{"name", "n"}, {"network_type", "vpc"}, {"network_id", "r006-no-crn"}}, 400, "network_id"},
      {{{"name", "n"}, {"network_type", "vpc"}, {"network_id", kDemoVpc}}, 409, "network_id"},
  };
  // The cases leave out or spoil one field at a time, so the target in the answer has to name
  // exactly that field. The last body is valid in itself and fails because the network is already
  // connected.
  for (const auto& c : cases) {
    const auto answer = CreateConnection(gw, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.dump();
    EXPECT_EQ(Json(answer)["errors"][0]["target"]["name"], c.target) << c.body.dump();
  }
  // The body is valid here, so the 404 can come only from the gateway id.
  EXPECT_EQ(CreateConnection("nope", {{"name", "n"}, {"network_type", "classic"}}).status, 404);
}

TEST_F(Resources, ACrossAccountConnectionWaitsForTheNetworkOwner) {
  const std::string gw = CreateGateway("hub");
  const auto created = CreateConnection(gw, {{"name", "to-partner"}, {"network_type", "vpc"}, {"network_id", kPartnerVpc}});
  ASSERT_EQ(created.status, 201);
  const auto c = Json(created);
  // Two fields are in play: request_status follows the owner's decision, status the connection
  // itself. Both start as pending but part ways on approval, to approved and attached.
  EXPECT_EQ(c["request_status"], "pending");
  EXPECT_EQ(c["status"], "pending");
  // Taken from the a/acct-partner part of the network's CRN; the request did not name the account.
  EXPECT_EQ(c["network_account_id"], "acct-partner");
  const std::string actions = "/v1/ostrel_gateways/" + gw + "/connections/" + c["id"].get<std::string>() + "/actions";

  // The gateway's owner cannot approve a request to another account's network.
  const auto forbidden = Api(emu_, demo_, "POST", actions, R"({"action":"approve"})");
  EXPECT_EQ(forbidden.status, 403);
  EXPECT_EQ(ErrorCode(forbidden), "forbidden");
  EXPECT_FALSE(Json(forbidden)["trace"].get<std::string>().empty());

  // The network's owner reads the gateway (as the approval does first), then approves.
  const auto seen = Api(emu_, partner_, "GET", "/v1/ostrel_gateways/" + gw);
  // Without the pending connection this read would be a 404 for the partner account.
  ASSERT_EQ(seen.status, 200);
  // From the CRN the approving side learns which account owns the gateway.
  EXPECT_NE(Json(seen)["crn"].get<std::string>().find(":a/acct-demo::"), std::string::npos);
  // An unknown action is refused without using up the request: the approval that follows still
  // finds it pending.
  EXPECT_EQ(Api(emu_, partner_, "POST", actions, R"({"action":"sideways"})").status, 400);
  const auto approved = Api(emu_, partner_, "POST", actions, R"({"action":"approve"})");
  EXPECT_EQ(approved.status, 204);
  EXPECT_EQ(approved.body, "");
  const auto after = Json(Api(emu_, demo_, "GET", "/v1/ostrel_gateways/" + gw + "/connections/" + c["id"].get<std::string>()));
  EXPECT_EQ(after["request_status"], "approved");
  EXPECT_EQ(after["status"], "attached");

  // A decision is final. The opposite action is sent, so the 409 shows that an approved request
  // cannot be turned around later.
  const auto again = Api(emu_, partner_, "POST", actions, R"({"action":"reject"})");
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(ErrorCode(again), "conflict");
}

TEST_F(Resources, TheNetworkOwnerCanReject) {
  const std::string gw = CreateGateway("hub");
  const auto c = Json(CreateConnection(gw, {{"name", "r"}, {"network_type", "vpc"}, {"network_id", kPartnerVpc}}));
  const std::string path = "/v1/ostrel_gateways/" + gw + "/connections/" + c["id"].get<std::string>();
  EXPECT_EQ(Api(emu_, partner_, "POST", path + "/actions", R"({"action":"reject"})").status, 204);
  // The network's owner can read the connection too, even after rejecting it. Unlike approval, a
  // rejection sets both fields to the same word.
  const auto after = Json(Api(emu_, partner_, "GET", path));
  EXPECT_EQ(after["request_status"], "rejected");
  EXPECT_EQ(after["status"], "rejected");
  // Actions on a connection within one account are refused as not pending.
  const auto own = Json(CreateConnection(gw, {{"name", "o"}, {"network_type", "vpc"}, {"network_id", kDemoVpc}}));
  // The demo account owns both ends here, so permission is not the obstacle: the connection
  // attached on creation and there is nothing left to decide, hence 409 and not 403.
  EXPECT_EQ(Api(emu_, demo_, "POST", "/v1/ostrel_gateways/" + gw + "/connections/" + own["id"].get<std::string>() +
                                         "/actions",
                R"({"action":"approve"})")
                .status,
            409);
}

TEST_F(Resources, LocationsListAndDetail) {
  const auto list = Json(Api(emu_, demo_, "GET", "/v1/locations"));
  ASSERT_EQ(list["locations"].size(), 4u);
  EXPECT_EQ(list["locations"][0], (nlohmann::json{{"billing_location", "us"}, {"name", "us-south"}, {"type", "region"}}));
  const auto detail = Json(Api(emu_, demo_, "GET", "/v1/locations/eu-de"));
  EXPECT_EQ(detail["name"], "eu-de");
  // Fatal, because the loop below would pass without checking anything if the list were empty.
  ASSERT_FALSE(detail["local_connection_locations"].empty());
  for (const auto& l : detail["local_connection_locations"]) {
    EXPECT_TRUE(l["type"] == "classic" || l["type"] == "vpc") << l;
    EXPECT_FALSE(l["display_name"].get<std::string>().empty());
  }
  const auto missing = Api(emu_, demo_, "GET", "/v1/locations/mars-1");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(ErrorCode(missing), "not_found");
}

TEST_F(Resources, TheVersionParameterIsRequired) {
  const struct {
    std::string query;
    std::string code;
  } cases[] = {{"", "missing_parameter"}, {"?version=", "missing_parameter"}, {"?version=yesterday", "invalid_parameter"}};
  for (const auto& c : cases) {
    // Sent with Call and not with Api, which would add a valid version to the query. An empty
    // value counts as missing, while yesterday is present but malformed and gets the other code.
    const auto answer = emu_.Call("GET", "/v1/locations" + c.query, "", {{"Authorization", demo_}});
    EXPECT_EQ(answer.status, 400) << c.query;
    const auto doc = Json(answer);
    EXPECT_EQ(doc["errors"][0]["code"], c.code) << c.query;
    EXPECT_EQ(doc["errors"][0]["target"], (nlohmann::json{{"name", "version"}, {"type", "parameter"}}));
  }
}

TEST_F(Resources, RoutingWorksOnTheRawPath) {
  const struct {
    std::string method;
    std::string path;
    int status;
    std::string message;
  } cases[] = {
      // An escaped slash stays inside one identifier.
      {"GET", "/v1/ostrel_gateways/ab%2Fc", 404, "Gateway ab/c was not found."},
      {"GET", "/v1/ostrel_gateways/ab/c", 404, "No resource at /v1/ostrel_gateways/ab/c."},
      {"GET", "/v1/ostrel_gateways/", 404, "No resource at /v1/ostrel_gateways/."},
      {"GET", "/v2/ostrel_gateways", 404, "No resource at /v2/ostrel_gateways."},
      {"PUT", "/v1/ostrel_gateways", 405, "PUT is not allowed here."},
      {"POST", "/v1/locations", 405, "POST is not allowed here."},
  };
  // The path is split at its slashes before the escapes are decoded, so ab%2Fc is one id and shows
  // up decoded in the message. Both kinds of 404 share a status, so the message is what tells an
  // unknown gateway from an unknown route. A known route with the wrong method gives 405.
  for (const auto& c : cases) {
    const auto answer = Api(emu_, demo_, c.method, c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(Json(answer)["errors"][0]["message"], c.message) << c.path;
  }
}

TEST_F(Resources, TheRequestLogKeepsEachRequestAsSent) {
  // Drops whatever the fixture's setup may have left in the log, so that the count below covers
  // this test alone.
  emu_.ClearRequests();
  const std::string body = R"({"name":"logged","location":"us-south"})";
  // The version is written out here so that the exact query is known. The escaped slash in x must
  // come back as a%2Fb, undecoded.
  emu_.Call("POST", "/v1/ostrel_gateways?version=2020-03-31&x=a%2Fb", body,
            {{"Authorization", demo_}, {"Accept-Language", "de-DE"}, {"X-Custom", "1"}});
  emu_.Call("GET", "/_emulator/state");  // control calls are not logged
  const auto log = emu_.Requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/v1/ostrel_gateways");
  EXPECT_EQ(log[0].query, "version=2020-03-31&x=a%2Fb");
  EXPECT_EQ(log[0].body, body);
  // Looked up in lower case although it was sent capitalized: header names match without regard to
  // case.
  EXPECT_EQ(log[0].Header("authorization"), demo_);
  EXPECT_EQ(log[0].Header("Accept-Language"), "de-DE");
  // The test passes no Content-Type of its own; the client is expected to send this one by
  // default.
  EXPECT_EQ(log[0].Header("Content-Type"), "application/json");
  EXPECT_TRUE(log[0].HasHeader("X-Custom"));
  EXPECT_FALSE(log[0].HasHeader("REMOTE_ADDR")) << "no server-side pseudo headers";
  emu_.ClearRequests();
  EXPECT_TRUE(emu_.Requests().empty());
}

TEST_F(Resources, ResetForgetsEverything) {
  CreateGateway("before");
  emu_.SetPageSize(1);
  // The path matches none of the requests below, so if the fault disappears it is the reset that
  // removed it and not its use.
  emu_.QueueFault({{"status", 500}, {"path", "/nowhere"}});
  emu_.Reset();
  EXPECT_TRUE(emu_.State()["gateways"].empty());
  // Has to come before the locations request at the end, which would itself be logged.
  EXPECT_TRUE(emu_.Requests().empty());
  EXPECT_TRUE(Json(emu_.Call("GET", "/_emulator/faults"))["faults"].empty());
  // 50 is the value of an emulator started without --page-size; the 1 set above is gone.
  EXPECT_EQ(Json(emu_.Call("GET", "/_emulator/config"))["page_size"], 50);
  EXPECT_EQ(Api(emu_, demo_, "GET", "/v1/locations").status, 401) << "tokens issued before a reset are gone";
}

}  // namespace
