// The gateway operations without a network: what each parameter record puts
// into a request, and what each reader makes of every kind of answer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/gateway/gateway_client.h"
#include "client/operation_test_util.h"
#include "models/oxerror.h"

namespace {

using namespace client::gateway;
using client_test::Answer;
using client_test::Build;
using client_test::Kind;
using client_test::KindOf;
using client_test::kErrorBody;
using client_test::kErrorText;

// Put in front of each path template to form the URL given to Build, and in front of each expected
// URL. Nothing is sent to it: these tests stop at the built request.
const char kGatewayBase[] = "https://ostrel-gateway.cloud.quorvel.com/v1";

// Each row fills a parameter record, builds a request from it and compares the whole URL and body,
// so the order of query parameters and of JSON keys counts.
TEST(GatewayRequests, QueryPathAndBody) {
  struct Case {
    const char* name;
    // Makes the record on demand and returns it as the common builder type, so records of
    // different operations fit in one column.
    std::function<std::unique_ptr<client::RequestBuilder>()> make;
    const char* method;
    const char* path;  // template, as the operation passes it
    std::string want_url;
    std::string want_body;
  };
  const Case cases[] = {
      {"list, limit 0 present, no start",
       [] {
         auto p = std::make_unique<GetOstrelGatewaysParams>();
         // A limit that was set to zero is sent. The row that sets only a start shows that an
         // untouched limit is not.
         p->Limit = 0;
         p->Version = "2020-03-31";
         return p;
       },
       "GET", "/ostrel_gateways", std::string(kGatewayBase) + "/ostrel_gateways?limit=0&version=2020-03-31", ""},
      {"list, empty start left out",
       [] {
         auto p = std::make_unique<GetOstrelGatewaysParams>();
         p->Limit = 0;
         // Assigning an empty string has the same effect as not assigning one: the expected URL
         // equals that of the row before.
         p->Start = "";
         p->Version = "2020-03-31";
         return p;
       },
       "GET", "/ostrel_gateways", std::string(kGatewayBase) + "/ostrel_gateways?limit=0&version=2020-03-31", ""},
      {"list, start escaped, no limit",
       [] {
         auto p = std::make_unique<GetOstrelGatewaysParams>();
         p->Start = "c2VxOjUx=";
         // A different version from the other rows, so a value fixed in the code instead of taken
         // from the record would be noticed here.
         p->Version = "2021-01-01";
         return p;
       },
       "GET", "/ostrel_gateways", std::string(kGatewayBase) + "/ostrel_gateways?start=c2VxOjUx%3D&version=2021-01-01", ""},
      {"list, no version at all",
       [] { return std::make_unique<GetOstrelGatewaysParams>(); }, "GET", "/ostrel_gateways",
       std::string(kGatewayBase) + "/ostrel_gateways", ""},
      {"read, identifier stays one segment",
       [] {
         auto p = std::make_unique<GetOstrelGatewaysIDParams>();
         // Holds every character that could end or split a path segment. The slash becomes %2F,
         // the question mark %3F, the hash %23 and the percent sign %25, so the only real question
         // mark in the URL is the one before the version.
         p->ID = "ab/c?d#e%";
         p->Version = "2020-03-31";
         return p;
       },
       "GET", "/ostrel_gateways/{id}", std::string(kGatewayBase) + "/ostrel_gateways/ab%2Fc%3Fd%23e%25?version=2020-03-31", ""},
      {"create without routing: no global key",
       [] {
         auto p = std::make_unique<PostOstrelGatewaysParams>();
         // Global is left untouched in this row, and the expected body has no such key. Compare
         // the next row, where it is set to false.
         p->Body.Location = "us-south";
         p->Body.Name = "gw";
         p->Version = "2020-03-31";
         return p;
       },
       "POST", "/ostrel_gateways", std::string(kGatewayBase) + "/ostrel_gateways?version=2020-03-31",
       R"({"location":"us-south","name":"gw"})"},
      {"create local: global false is written",
       [] {
         auto p = std::make_unique<PostOstrelGatewaysParams>();
         // False is not the same as unset: the key has to be written, or the service could not
         // tell a choice of local routing from no choice.
         p->Body.Global = false;
         p->Body.Location = "us-south";
         p->Body.Name = "gw";
         // An optional nested object. Once set it is written as an object with its own id member,
         // and in the row above, where it is unset, the key is missing.
         p->Body.ResourceGroup = PostOstrelGatewaysParamsBodyResourceGroup{"5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01"};
         p->Version = "2020-03-31";
         return p;
       },
       "POST", "/ostrel_gateways", std::string(kGatewayBase) + "/ostrel_gateways?version=2020-03-31",
       R"({"global":false,"location":"us-south","name":"gw","resource_group":{"id":"5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01"}})"},
      {"update with nothing: empty object",
       [] {
         auto p = std::make_unique<PatchOstrelGatewaysIDParams>();
         // Only the identifier and the version are set, and both go into the URL. The body is left
         // with nothing to say but is still an object.
         p->ID = "g1";
         p->Version = "2020-03-31";
         return p;
       },
       "PATCH", "/ostrel_gateways/{id}", std::string(kGatewayBase) + "/ostrel_gateways/g1?version=2020-03-31", "{}"},
      {"update with a name only",
       [] {
         auto p = std::make_unique<PatchOstrelGatewaysIDParams>();
         p->Body.Name = "new <name>";
         p->ID = "g1";
         p->Version = "2020-03-31";
         return p;
       },
       "PATCH", "/ostrel_gateways/{id}", std::string(kGatewayBase) + "/ostrel_gateways/g1?version=2020-03-31",
       R"({"name":"new \u003cname\u003e"})"},
      {"update routing global",
       [] {
         auto p = std::make_unique<PatchOstrelGatewaysIDParams>();
         // One changed member gives a body with that member alone, so an update does not mention
         // what it leaves as it was.
         p->Body.Global = true;
         p->ID = "g1";
         p->Version = "2020-03-31";
         return p;
       },
       "PATCH", "/ostrel_gateways/{id}", std::string(kGatewayBase) + "/ostrel_gateways/g1?version=2020-03-31",
       R"({"global":true})"},
      {"delete",
       [] {
         auto p = std::make_unique<DeleteOstrelGatewaysIDParams>();
         // In a path a space must become %20, not a plus sign.
         p->ID = "g 1";
         p->Version = "2020-03-31";
         return p;
       },
       "DELETE", "/ostrel_gateways/{id}", std::string(kGatewayBase) + "/ostrel_gateways/g%201?version=2020-03-31", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is kept in a variable because it is built twice below, and the first build must
    // not use it up.
    auto builder = c.make();
    // The URL passed in still holds the {id} placeholder. Filling it and adding the query happen
    // during the build, which is why the result is compared with a finished URL.
    auto built = Build(*builder, c.method, std::string(kGatewayBase) + c.path);
    EXPECT_EQ(built.request.url, c.want_url);
    EXPECT_EQ(built.request.body, c.want_body);
    // A second build (the retry after a token renewal) encodes the body again, identically.
    EXPECT_EQ(Build(*builder, c.method, std::string(kGatewayBase) + c.path).request.body, c.want_body);
  }
}

// One gateway object is read by four operations under their own success status: 200 for list, read
// and update, 201 for create. Each read is asserted before its payload is looked at.
TEST(GatewayReaders, SuccessDecodesThePayload) {
  const char kGateway[] =
      R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"crn:v1:quorvel:public:ostrel-gateway:global:a/acct::gateway:g1",)"
      R"("global":true,"id":"g1","location":"us-south","name":"gw","resource_group":{"id":"rg"},"status":"available"})";

  GetOstrelGatewaysReader list;
  // Wraps the gateway object in a page whose list also holds a null. The first piece is made a
  // std::string because two literals cannot be added with a plus sign.
  ASSERT_EQ(list.Read(Answer(200, std::string(R"({"limit":2,"next":{"href":"http://h/v1/ostrel_gateways?start=x"},)") +
                                      R"("ostrel_gateways":[)" + kGateway + R"(,null]})")),
            nullptr);
  // Refers into the reader's result and is valid only while the reader lives.
  const auto& page = list.Result().Payload;
  ASSERT_TRUE(page.OstrelGateways.has_value());
  // The null takes a place in the list, so the size is two and the second entry is empty. Users of
  // a page must test an entry before dereferencing it.
  ASSERT_EQ(page.OstrelGateways->size(), 2u);
  EXPECT_EQ((*page.OstrelGateways)[0]->ID, "g1");
  EXPECT_FALSE((*page.OstrelGateways)[1].has_value());
  ASSERT_TRUE(page.Next.has_value());
  EXPECT_EQ(page.Next->Href, "http://h/v1/ostrel_gateways?start=x");

  GetOstrelGatewaysIDReader read;
  ASSERT_EQ(read.Read(Answer(200, kGateway)), nullptr);
  EXPECT_EQ(read.Result().Payload.Name, "gw");
  EXPECT_TRUE(read.Result().Payload.Global);
  // The resource group is optional in the payload, so its presence is asserted before the id is
  // read through it.
  ASSERT_TRUE(read.Result().Payload.ResourceGroup.has_value());
  EXPECT_EQ(read.Result().Payload.ResourceGroup->ID, "rg");

  PostOstrelGatewaysReader create;
  ASSERT_EQ(create.Read(Answer(201, kGateway)), nullptr);
  EXPECT_EQ(create.Result().Payload.Status, "available");

  PatchOstrelGatewaysIDReader update;
  ASSERT_EQ(update.Read(Answer(200, kGateway)), nullptr);
  EXPECT_EQ(update.Result().Payload.Location, "us-south");

  // 204: the body is not looked at.
  DeleteOstrelGatewaysIDReader del;
  EXPECT_EQ(del.Read(Answer(204, "not json at all")), nullptr);
}

// A success status with no body is not an error. The reader reports success and leaves the payload
// at its defaults.
TEST(GatewayReaders, EmptySuccessBodiesGiveEmptyPayloads) {
  GetOstrelGatewaysReader list;
  ASSERT_EQ(list.Read(Answer(200, "")), nullptr);
  // The list is absent here, which is not the same as present with no entries.
  EXPECT_FALSE(list.Result().Payload.OstrelGateways.has_value());
  EXPECT_FALSE(list.Result().Payload.Next.has_value());

  PostOstrelGatewaysReader create;
  ASSERT_EQ(create.Read(Answer(201, "")), nullptr);
  // Compares the whole record with a default one, so any member filled in by mistake would be
  // caught.
  EXPECT_EQ(create.Result().Payload, models::Gateway{});
}

// A success status is not enough: the body must decode as well. On failure the caller gets the
// decoder's error, and the reader keeps what it held.
TEST(GatewayReaders, MalformedSuccessBodyIsTheDecodersError) {
  // One reader serves the whole test on purpose. It is first given a good result, so that each
  // failed read afterwards has something it could wrongly overwrite.
  GetOstrelGatewaysIDReader read;
  ASSERT_EQ(read.Read(Answer(200, R"({"id":"first"})")), nullptr);
  // Four different failures: a member of the wrong type, text that is not JSON, JSON that is an
  // array instead of an object, and a time that cannot be parsed.
  const struct {
    const char* body;
  } cases[] = {{R"({"id":5})"}, {"not json"}, {R"(["array"])"}, {R"({"created_at":"yesterday"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto err = read.Read(Answer(200, c.body));
    ASSERT_NE(err, nullptr);
    // Neither kind of service error may appear, since the service answered with a success status
    // and only the decoding failed.
    EXPECT_FALSE(base::Is<client::StatusError>(err));
    EXPECT_FALSE(base::Is<client::ServerError>(err));
    // The wording is the decoder's own, so the test asks only that there is some.
    EXPECT_NE(err->Message(), "");
    // The result read before is kept.
    EXPECT_EQ(read.Result().Payload.ID, "first");
  }
}

// Every listed status of every operation gives its own record carrying the
// service's error body, whose text is the error's text.
TEST(GatewayReaders, ListedStatusesGiveTheirRecords) {
  // Pairs a status with the check for the error type that the operation must give for it.
  struct Listed {
    int status;
    Kind kind;
  };
  struct Op {
    const char* name;
    // Makes a reader behind the common interface, so one loop can drive all five operations.
    std::function<std::unique_ptr<client::ResponseReader>()> make;
    std::vector<Listed> listed;
  };
  // The lists are not the same for each operation: 409 belongs to update and delete only, and
  // delete has no 500. Its 500 is covered by the fallback test below.
  const Op ops[] = {
      {"GetOstrelGateways",
       [] { return std::make_unique<GetOstrelGatewaysReader>(); },
       {{404, KindOf<GetOstrelGatewaysNotFound>()}, {500, KindOf<GetOstrelGatewaysInternalServerError>()}}},
      {"GetOstrelGatewaysID",
       [] { return std::make_unique<GetOstrelGatewaysIDReader>(); },
       {{404, KindOf<GetOstrelGatewaysIDNotFound>()}, {500, KindOf<GetOstrelGatewaysIDInternalServerError>()}}},
      {"PostOstrelGateways",
       [] { return std::make_unique<PostOstrelGatewaysReader>(); },
       {{400, KindOf<PostOstrelGatewaysBadRequest>()},
        {404, KindOf<PostOstrelGatewaysNotFound>()},
        {500, KindOf<PostOstrelGatewaysInternalServerError>()}}},
      {"PatchOstrelGatewaysID",
       [] { return std::make_unique<PatchOstrelGatewaysIDReader>(); },
       {{400, KindOf<PatchOstrelGatewaysIDBadRequest>()},
        {404, KindOf<PatchOstrelGatewaysIDNotFound>()},
        {409, KindOf<PatchOstrelGatewaysIDConflict>()},
        {500, KindOf<PatchOstrelGatewaysIDInternalServerError>()}}},
      {"DeleteOstrelGatewaysID",
       [] { return std::make_unique<DeleteOstrelGatewaysIDReader>(); },
       {{400, KindOf<DeleteOstrelGatewaysIDBadRequest>()},
        {404, KindOf<DeleteOstrelGatewaysIDNotFound>()},
        {409, KindOf<DeleteOstrelGatewaysIDConflict>()}}},
  };
  for (const auto& op : ops) {
    for (const auto& l : op.listed) {
      SCOPED_TRACE(std::string(op.name) + " " + std::to_string(l.status));
      // The reader is a temporary that is gone at the end of this statement, so the error must not
      // depend on it. It also means that each of the three answers meets an unused reader.
      auto err = op.make()->Read(Answer(l.status, kErrorBody));
      ASSERT_NE(err, nullptr);
      EXPECT_TRUE(l.kind(err));
      EXPECT_EQ(err->Message(), kErrorText);
      // The exact type was checked above. Here the same error is used through its common type,
      // which gives the status and the decoded payload without naming the operation.
      const auto* record = base::As<client::StatusError>(err);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->Code(), l.status);
      EXPECT_EQ(record->Payload.Trace, "7d5c-aa1");

      // An empty body: the record with an empty payload, text only the trace line.
      auto empty = op.make()->Read(Answer(l.status, ""));
      EXPECT_TRUE(l.kind(empty));
      EXPECT_EQ(base::MessageOf(empty), "Trace ID: \n");

      // A body that is not JSON: the decoder's error, not the record.
      auto garbled = op.make()->Read(Answer(l.status, "<html>oops</html>"));
      ASSERT_NE(garbled, nullptr);
      EXPECT_FALSE(base::Is<client::StatusError>(garbled));
      EXPECT_FALSE(base::Is<client::ServerError>(garbled));
    }
  }
}

// For a status that an operation does not list, the body decides: if it decodes as the service's
// error, that is the error, otherwise a ServerError carries the status and the raw body.
TEST(GatewayReaders, OtherStatusesFallBackToTheErrorBodyOrServerError) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<client::ResponseReader>()> make;
    int status;
    std::string body;
    bool want_oxerror;  // else a ServerError
    std::string want_text;
  };
  // The makers are named because several rows share them. Each call makes a new reader.
  const auto read = [] { return std::make_unique<GetOstrelGatewaysIDReader>(); };
  const auto del = [] { return std::make_unique<DeleteOstrelGatewaysIDReader>(); };
  const auto list = [] { return std::make_unique<GetOstrelGatewaysReader>(); };
  // An empty errors list still counts as an error body, and its text is the trace line alone. An
  // empty body does not, although on a listed status it would give a record. A 200 for delete
  // fails because only 204 is its success.
  const Case cases[] = {
      {"403 with the service's error body", read, 403, kErrorBody, true, kErrorText},
      {"401 after the retry, JSON body", list, 401, R"({"errors":[],"trace":"t-1"})", true, "Trace ID: t-1\n"},
      {"403 plain text", read, 403, "Forbidden by policy", false,
       "Error response from server. Status code: 403; description: Forbidden by policy."},
      {"502 HTML page", list, 502, "<html><body>Bad Gateway</body></html>", false,
       "Error response from server. Status code: 502; description: <html><body>Bad Gateway</body></html>."},
      {"429 empty body", list, 429, "", false, "Error response from server. Status code: 429; description: ."},
      {"delete answered 200 with nothing", del, 200, "", false,
       "Error response from server. Status code: 200; description: ."},
      {"JSON of another shape", read, 503, "[1,2]", false,
       "Error response from server. Status code: 503; description: [1,2]."},
      {"a listed status of another operation", del, 500, kErrorBody, true, kErrorText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto err = c.make()->Read(Answer(c.status, c.body));
    ASSERT_NE(err, nullptr);
    // Holds for both outcomes: an unlisted status never gives a typed record, even when the body
    // is a complete service error.
    EXPECT_FALSE(base::Is<client::StatusError>(err));
    if (c.want_oxerror) {
      EXPECT_TRUE(base::Is<models::Oxerror>(err));
    } else {
      const auto* server = base::As<client::ServerError>(err);
      ASSERT_NE(server, nullptr);
      EXPECT_EQ(server->StatusCode, c.status);
      // The body is kept as it was received, while Message() puts it into a sentence. For 403 the
      // member is "Forbidden by policy", and the text ends in "description: Forbidden by policy."
      // with a full stop added.
      EXPECT_EQ(server->Message_, c.body);
    }
    EXPECT_EQ(err->Message(), c.want_text);
  }
}

}  // namespace
