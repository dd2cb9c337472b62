// What each connection operation puts on the wire: method, path with its
// escaped identifiers, query, body and the standard headers.
#include <functional>
#include <string>

#include "base/http/message.h"
#include "unit/client/connection_fixture.h"

namespace {

using namespace client::connection;
using ox_test::ConnectionService;

// Adds nothing to the fixture but a suite name of its own. Each test gets a new fixture and with
// it a new server, so the recorded requests start empty and the counters below can start at zero.
class ConnectionRequests : public ConnectionService {};

// Each row makes one real call through the client and compares what the server received. The
// target and body are compared as whole strings, so the order of query parameters and of JSON keys
// is part of what is tested.
TEST_F(ConnectionRequests, EachOperationSendsItsMethodPathQueryAndBody) {
  struct Case {
    const char* name;
    int status;  // the operation's success status
    // Reduces every operation to its error, because the result types differ and could not share
    // one column. The client is passed in, so the lambdas capture nothing.
    std::function<base::ErrorPtr(ConnectionClient&)> call;
    const char* method;
    const char* target;  // after the base URL's /v1
    const char* body;
  };
  const Case cases[] = {
      {"list, limit 0 present, no start", 200,
       [](ConnectionClient& c) {
         GetOstrelGatewaysGatewayIDConnectionsParams p;
         p.GatewayID = "g1";
         // Zero is a value that was set, so it is sent as limit=0. Leaving the member untouched
         // drops the parameter, as the next row shows.
         p.Limit = 0;
         p.Version = kVersion;
         return c.GetOstrelGatewaysGatewayIDConnections(p).error();
       },
       "GET", "/ostrel_gateways/g1/connections?limit=0&version=2020-03-31", ""},
      {"list, empty start and no limit", 200,
       [](ConnectionClient& c) {
         GetOstrelGatewaysGatewayIDConnectionsParams p;
         p.GatewayID = "g1";
         // An empty start is dropped even though it was assigned, unlike a limit of zero. The
         // request then looks the same as one for the first page.
         p.Start = "";
         p.Version = kVersion;
         return c.GetOstrelGatewaysGatewayIDConnections(p).error();
       },
       "GET", "/ostrel_gateways/g1/connections?version=2020-03-31", ""},
      {"list, start token that needs escaping", 200,
       [](ConnectionClient& c) {
         GetOstrelGatewaysGatewayIDConnectionsParams p;
         p.GatewayID = "g1";
         // The closing equals sign would be ambiguous inside a query, so it must arrive as %3D.
         p.Start = "c2VxOjUx=";
         p.Version = kVersion;
         return c.GetOstrelGatewaysGatewayIDConnections(p).error();
       },
       "GET", "/ostrel_gateways/g1/connections?start=c2VxOjUx%3D&version=2020-03-31", ""},
      {"read", 200,
       [](ConnectionClient& c) {
         GetOstrelGatewaysGatewayIDConnectionsIDParams p;
         p.GatewayID = "g1";
         p.ID = "c1";
         p.Version = kVersion;
         return c.GetOstrelGatewaysGatewayIDConnectionsID(p).error();
       },
       "GET", "/ostrel_gateways/g1/connections/c1?version=2020-03-31", ""},
      {"create vpc without a name", 201,
       [](ConnectionClient& c) {
         PostOstrelGatewaysGatewayIDConnectionsParams p;
         // No name is set, and the expected body has no name key at all rather than an empty
         // string.
         p.GatewayID = "g1";
         p.Body.NetworkID = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:v1";
         p.Body.NetworkType = "vpc";
         p.Version = kVersion;
         return c.PostOstrelGatewaysGatewayIDConnections(p).error();
       },
       "POST", "/ostrel_gateways/g1/connections?version=2020-03-31",
       R"({"network_id":"crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:v1","network_type":"vpc"})"},
      {"create classic", 201,
       [](ConnectionClient& c) {
         PostOstrelGatewaysGatewayIDConnectionsParams p;
         p.GatewayID = "g1";
         p.Body.Name = "c<1>&";
         p.Body.NetworkType = "classic";
         p.Version = kVersion;
         return c.PostOstrelGatewaysGatewayIDConnections(p).error();
       },
       "POST", "/ostrel_gateways/g1/connections?version=2020-03-31",
       R"({"name":"c\u003c1\u003e\u0026","network_type":"classic"})"},
      {"rename", 200,
       [](ConnectionClient& c) {
         PatchOstrelGatewaysGatewayIDConnectionsIDParams p;
         p.GatewayID = "g1";
         p.ID = "c1";
         p.Body.Name = "new";
         p.Version = kVersion;
         return c.PatchOstrelGatewaysGatewayIDConnectionsID(p).error();
       },
       "PATCH", "/ostrel_gateways/g1/connections/c1?version=2020-03-31", R"({"name":"new"})"},
      {"rename with an empty name sends an empty object", 200,
       [](ConnectionClient& c) {
         PatchOstrelGatewaysGatewayIDConnectionsIDParams p;
         // With no name set the body is still sent, as {} and not as nothing.
         p.GatewayID = "g1";
         p.ID = "c1";
         p.Version = kVersion;
         return c.PatchOstrelGatewaysGatewayIDConnectionsID(p).error();
       },
       "PATCH", "/ostrel_gateways/g1/connections/c1?version=2020-03-31", "{}"},
      {"delete", 204,
       [](ConnectionClient& c) {
         DeleteOstrelGatewaysGatewayIDConnectionsIDParams p;
         p.GatewayID = "g1";
         p.ID = "c1";
         p.Version = kVersion;
         return c.DeleteOstrelGatewaysGatewayIDConnectionsID(p).error();
       },
       "DELETE", "/ostrel_gateways/g1/connections/c1?version=2020-03-31", ""},
      {"approve", 204,
       [](ConnectionClient& c) {
         PostOstrelGatewaysGatewayIDConnectionsIDActionsParams p;
         p.GatewayID = "g1";
         p.ID = "c1";
         p.Body.Action = "approve";
         p.Version = kVersion;
         return c.PostOstrelGatewaysGatewayIDConnectionsIDActions(p).error();
       },
       "POST", "/ostrel_gateways/g1/connections/c1/actions?version=2020-03-31", R"({"action":"approve"})"},
      {"reject without a version", 204,
       [](ConnectionClient& c) {
         PostOstrelGatewaysGatewayIDConnectionsIDActionsParams p;
         p.GatewayID = "g1";
         p.ID = "c1";
         // Without a version no query remains, so the expected target ends at the path with no
         // question mark.
         p.Body.Action = "reject";
         return c.PostOstrelGatewaysGatewayIDConnectionsIDActions(p).error();
       },
       "POST", "/ostrel_gateways/g1/connections/c1/actions", R"({"action":"reject"})"},
  };
  // The server's record grows over the whole test, so this is both the number of requests already
  // checked and the index of the next one.
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 204 gets no body. The other success statuses get an empty object, which is enough for
    // their readers because this test looks at the request and not at the payload.
    Queue(c.status, c.status == 204 ? "" : "{}");
    EXPECT_EQ(c.call(client()), nullptr);
    const auto requests = Requests();
    // Exactly one more request per call: a repeated request would show up here. It also guards the
    // index used next.
    ASSERT_EQ(requests.size(), seen + 1);
    const auto& r = requests[seen++];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, std::string("/v1") + c.target);
    EXPECT_EQ(r.body, c.body);
    // The value is the token stored in the fixture's config.json, so this shows that the
    // configuration reaches the request.
    EXPECT_EQ(base::http::FindHeader(r.headers, "Authorization").value_or(""), "Bearer tok-1");
    EXPECT_EQ(base::http::FindHeader(r.headers, "Accept").value_or(""), "application/json");
    // Expected on every row, including GET and DELETE, which send no body.
    EXPECT_EQ(base::http::FindHeader(r.headers, "Content-Type").value_or(""), "application/json");
  }
}

// The actions path holds both identifiers, so one operation is enough to test how they are put in.
// A slash inside an identifier must not start a new segment.
TEST_F(ConnectionRequests, IdentifiersAreEscapedAsSingleSegmentsGatewayFirst) {
  struct Case {
    const char* gateway;
    const char* id;
    const char* want_path;
  };
  // Each reserved character must be escaped exactly once: "100%" becomes "100%25", and a second
  // pass would turn that into "100%2525". A space becomes %20, while a plus sign is legal in a
  // path and stays as it is.
  const Case cases[] = {
      {"ab/c", "d?e#f", "/v1/ostrel_gateways/ab%2Fc/connections/d%3Fe%23f/actions"},
      {"100%", "c#1/2", "/v1/ostrel_gateways/100%25/connections/c%231%2F2/actions"},
      // A gateway identifier that spells the other placeholder stays a literal.
      {"{id}", "c1", "/v1/ostrel_gateways/%7Bid%7D/connections/c1/actions"},
      {"g 1", "c+1", "/v1/ostrel_gateways/g%201/connections/c+1/actions"},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gateway);
    Queue(204);
    PostOstrelGatewaysGatewayIDConnectionsIDActionsParams p;
    // No version is set, so the target is the bare path and can be compared whole.
    p.GatewayID = c.gateway;
    p.ID = c.id;
    p.Body.Action = "approve";
    EXPECT_EQ(client().PostOstrelGatewaysGatewayIDConnectionsIDActions(p).error(), nullptr);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), seen + 1);
    EXPECT_EQ(requests[seen++].target, c.want_path);
  }
}

}  // namespace
