// How the connection operations read the service's answers: success
// records, the typed errors of the listed statuses (403 Forbidden on
// actions), and the fallback for every other status.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/api_client.h"
#include "client/connection/readers.h"
#include "models/oxerror.h"
#include "unit/client/connection_fixture.h"
#include "unit/client/operation_test_util.h"

namespace {

using namespace client::connection;
using client_test::Answer;

// Both tables below answer with this body, so a listed and an unlisted status are compared on the
// same input. The two raw literals join into one JSON text, and its target member is what produces
// the third line of the expected text.
const char kNotAuthorizedBody[] =
    R"({"errors":[{"code":"not_authorized","message":"The network belongs to another account",)"
    R"("target":{"name":"id","type":"parameter"}}],"trace":"trace-000007"})";
// The text has one line per part, each ended by a newline, the last one included. The trace line
// is written even when nothing else is known: an empty body on a listed status leaves just "Trace
// ID: " and a newline.
const char kNotAuthorizedText[] =
    "Error code: not_authorized\nError message: The network belongs to another account\n"
    "Error target name: id, type: parameter\nTrace ID: trace-000007\n";

// The reader of each operation as one function of the answer.
using ReadFn = std::function<base::ErrorPtr(const base::http::Response&)>;
// Hides the reader's type behind one signature, so that readers of different operations can sit in
// the same column of a table.
template <class Reader>
ReadFn ReaderOf() {
  return [](const base::http::Response& r) {
    // A new reader is made for each answer, so no result carries over between the calls of a row.
    // It is gone when the call returns, which is why only the error is handed back.
    Reader reader;
    return reader.Read(r);
  };
}

// Turns a type check into a plain function. Each instantiation has the same signature, so it fits
// a KindFn, and a row can name its expected error type as a value.
template <class E>
bool IsKind(const base::ErrorPtr& err) {
  return base::As<E>(err) != nullptr;
}
using KindFn = bool (*)(const base::ErrorPtr&);

// Each row is read three times with the same status and a different body: a full error body, an
// empty one and one that is not JSON. The first two must give the operation's own error type, the
// third must not.
TEST(ConnectionReaders, ListedStatusesGiveTheirTypedErrorWithTheBodysText) {
  struct Case {
    const char* name;
    ReadFn read;
    // Used twice: as the status of the answer and as the code the typed error must report.
    int status;
    KindFn kind;
  };
  // The lists differ between operations, so a status is tied to its reader. A 409, for instance,
  // is typed for create and for actions but has no row for delete, where the next test expects the
  // fallback.
  const Case cases[] = {
      {"list 404", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsReader>(), 404,
       IsKind<GetOstrelGatewaysGatewayIDConnectionsNotFound>},
      {"list 500", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsReader>(), 500,
       IsKind<GetOstrelGatewaysGatewayIDConnectionsInternalServerError>},
      {"read 404", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsIDReader>(), 404,
       IsKind<GetOstrelGatewaysGatewayIDConnectionsIDNotFound>},
      {"read 500", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsIDReader>(), 500,
       IsKind<GetOstrelGatewaysGatewayIDConnectionsIDInternalServerError>},
      {"create 400", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 400,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsBadRequest>},
      {"create 404", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 404,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsNotFound>},
      {"create 409", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 409,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsConflict>},
      {"create 500", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 500,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsInternalServerError>},
      {"rename 404", ReaderOf<PatchOstrelGatewaysGatewayIDConnectionsIDReader>(), 404,
       IsKind<PatchOstrelGatewaysGatewayIDConnectionsIDNotFound>},
      {"rename 500", ReaderOf<PatchOstrelGatewaysGatewayIDConnectionsIDReader>(), 500,
       IsKind<PatchOstrelGatewaysGatewayIDConnectionsIDInternalServerError>},
      {"delete 404", ReaderOf<DeleteOstrelGatewaysGatewayIDConnectionsIDReader>(), 404,
       IsKind<DeleteOstrelGatewaysGatewayIDConnectionsIDNotFound>},
      {"action 403", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 403,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsIDActionsForbidden>},
      {"action 404", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 404,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsIDActionsNotFound>},
      {"action 409", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 409,
       IsKind<PostOstrelGatewaysGatewayIDConnectionsIDActionsConflict>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const base::ErrorPtr err = c.read(Answer(c.status, kNotAuthorizedBody));
    // Null means the answer was read as a success. The check has to stop the row here, because the
    // lines below dereference the error.
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(c.kind(err)) << typeid(*err).name();
    EXPECT_EQ(err->Message(), kNotAuthorizedText);
    // The error matched as its exact kind above must also be reachable as client::StatusError, the
    // common type through which a caller gets the status without knowing the operation.
    const auto* status = base::As<client::StatusError>(err);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Code(), c.status);

    // An empty body still gives the typed record: only the trace line.
    const base::ErrorPtr empty = c.read(Answer(c.status, ""));
    EXPECT_TRUE(c.kind(empty));
    EXPECT_EQ(base::MessageOf(empty), "Trace ID: \n");

    // A body that is not JSON gives the decoder's error, not the record.
    const base::ErrorPtr broken = c.read(Answer(c.status, "<html>oops</html>"));
    // The negative checks below only say what the error is not, so this one first makes sure that
    // there is an error at all.
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(base::Is<client::StatusError>(broken));
    EXPECT_FALSE(base::Is<client::ServerError>(broken));
  }
}

// The fallback has two steps, seen in the two halves of each row: a body that decodes as the
// service's error becomes that error, and anything else becomes a ServerError that quotes the
// body.
TEST(ConnectionReaders, UnlistedStatusesFallBackToTheErrorBodyOrAServerError) {
  struct Case {
    const char* name;
    ReadFn read;
    int status;
  };
  // Several of these numbers are typed for another operation: 400 is listed for create alone, and
  // 500 for list, read, create and rename but not for delete or actions. The 200 rows fail because
  // actions succeed with 204 and create with 201.
  const Case cases[] = {
      {"delete 409", ReaderOf<DeleteOstrelGatewaysGatewayIDConnectionsIDReader>(), 409},
      {"delete 400", ReaderOf<DeleteOstrelGatewaysGatewayIDConnectionsIDReader>(), 400},
      {"action 500", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 500},
      {"action 400", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 400},
      {"rename 400", ReaderOf<PatchOstrelGatewaysGatewayIDConnectionsIDReader>(), 400},
      {"list 401 after the retry", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsReader>(), 401},
      {"read 403", ReaderOf<GetOstrelGatewaysGatewayIDConnectionsIDReader>(), 403},
      {"create 429", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 429},
      // A success status of another operation is not this one's success.
      {"action 200", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(), 200},
      {"create 200", ReaderOf<PostOstrelGatewaysGatewayIDConnectionsReader>(), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const base::ErrorPtr decoded = c.read(Answer(c.status, kNotAuthorizedBody));
    ASSERT_NE(decoded, nullptr);
    // Here the decoded body is itself the error. It is not a StatusError, although its text equals
    // that of the typed errors for the same body.
    EXPECT_TRUE(base::Is<models::Oxerror>(decoded));
    EXPECT_FALSE(base::Is<client::StatusError>(decoded));
    EXPECT_EQ(decoded->Message(), kNotAuthorizedText);

    // Four ways of not being an error body: empty, not JSON, JSON that is no object, and an object
    // whose errors member is no list. The empty one differs from a listed status, where it still
    // gives the typed record.
    for (const std::string body : {"", "Bad Gateway", "[1,2]", R"({"errors":"nope"})"}) {
      SCOPED_TRACE(body);
      const base::ErrorPtr raw = c.read(Answer(c.status, body));
      const auto* server = base::As<client::ServerError>(raw);
      ASSERT_NE(server, nullptr) << base::MessageOf(raw);
      EXPECT_EQ(server->StatusCode, c.status);
      // The body is quoted unchanged between "description: " and a final full stop. For 409 with
      // "Bad Gateway" the text ends in "Status code: 409; description: Bad Gateway.", and for an
      // empty body in "description: .".
      EXPECT_EQ(raw->Message(), "Error response from server. Status code: " + std::to_string(c.status) +
                                    "; description: " + body + ".");
    }
  }
}

TEST(ConnectionReaders, SuccessRecords) {
  // The member named extra is there to show that a reader accepts members it does not know: both
  // reads of this body must succeed.
  const char kConnection[] =
      R"({"id":"c1","name":"n","network_account_id":"acct-partner","network_id":"crn:x","network_type":"vpc",)"
      R"("request_status":"pending","status":"pending","extra":1})";

  GetOstrelGatewaysGatewayIDConnectionsIDReader read;
  ASSERT_EQ(read.Read(Answer(200, kConnection)), nullptr);
  EXPECT_EQ(read.Result().Payload.ID, "c1");
  EXPECT_EQ(read.Result().Payload.NetworkAccountID, "acct-partner");
  EXPECT_EQ(read.Result().Payload.RequestStatus, "pending");

  PostOstrelGatewaysGatewayIDConnectionsReader create;
  // Create takes 201 as its success. The same reader given 200 goes to the fallback, as the table
  // above shows.
  ASSERT_EQ(create.Read(Answer(201, kConnection)), nullptr);
  EXPECT_EQ(create.Result().Payload.NetworkType, "vpc");

  // An unknown network type is not judged while reading.
  PatchOstrelGatewaysGatewayIDConnectionsIDReader rename;
  ASSERT_EQ(rename.Read(Answer(200, R"({"name":"x","network_type":"direct"})")), nullptr);
  EXPECT_EQ(rename.Result().Payload.NetworkType, "direct");

  // A wrongly typed member fails the decode.
  GetOstrelGatewaysGatewayIDConnectionsIDReader wrong;
  // Only the presence of an error is checked, since its wording belongs to the decoder.
  EXPECT_NE(wrong.Read(Answer(200, R"({"id":7})")), nullptr);

  // 204: the body is not looked at.
  DeleteOstrelGatewaysGatewayIDConnectionsIDReader del;
  EXPECT_EQ(del.Read(Answer(204, "not json")), nullptr);
  PostOstrelGatewaysGatewayIDConnectionsIDActionsReader action;
  EXPECT_EQ(action.Read(Answer(204, "not json")), nullptr);
}

// A list page may hold null entries and may lack its list or its next link. All of these must read
// as success and stay distinguishable where it matters.
TEST(ConnectionReaders, ListPages) {
  GetOstrelGatewaysGatewayIDConnectionsReader list;
  ASSERT_EQ(list.Read(Answer(200, R"({"connections":[{"id":"c1"},null,{"id":"c2"}],"limit":2,)"
                                  R"("next":{"href":"http://h/v1/x?start=abc"},"total_count":3})")),
            nullptr);
  // A reference into the reader's result, so the reader has to outlive it.
  const auto& page = list.Result().Payload;
  ASSERT_TRUE(page.Connections.has_value());
  // The null entry counts and keeps its place: c1 is at index 0, the empty entry at 1 and c2 at 2.
  // Code that walks a page must therefore test each entry before using it.
  ASSERT_EQ(page.Connections->size(), 3u);
  EXPECT_EQ((*page.Connections)[0]->ID, "c1");
  EXPECT_FALSE((*page.Connections)[1].has_value());
  ASSERT_TRUE(page.Next.has_value());
  // The link's address is optional too. With value_or a missing one compares as an empty string
  // and fails the check instead of being dereferenced.
  EXPECT_EQ(page.Next->Href.value_or(""), "http://h/v1/x?start=abc");

  // Without connections, and with an empty body: an empty page, no next link.
  for (const char* body : {R"({"limit":50})", ""}) {
    SCOPED_TRACE(body);
    GetOstrelGatewaysGatewayIDConnectionsReader empty;
    ASSERT_EQ(empty.Read(Answer(200, body)), nullptr);
    // The list is read through ItemsOf, which yields no items when the member is absent, so
    // callers need no separate test for it.
    EXPECT_TRUE(models::ItemsOf(empty.Result().Payload.Connections).empty());
    EXPECT_FALSE(empty.Result().Payload.Next.has_value());
  }
}

// Through the whole client: the typed error and the fallback reach the caller.
class ConnectionErrorsThroughTheClient : public ox_test::ConnectionService {};

// Three calls share one client and one server, and each answer is queued just before the call that
// takes it. The last call shows that a success is still read properly after two failures.
TEST_F(ConnectionErrorsThroughTheClient, ApproveForbiddenAndDeleteConflict) {
  // One answer is queued for one call. Were the request sent again, the empty queue would give the
  // fixture's default 200, which is no success for an action and would not be the Forbidden kind
  // either.
  Queue(403, kNotAuthorizedBody);
  PostOstrelGatewaysGatewayIDConnectionsIDActionsParams approve;
  approve.GatewayID = "g1";
  approve.ID = "c1";
  approve.Body.Action = "approve";
  approve.Version = kVersion;
  auto forbidden = client().PostOstrelGatewaysGatewayIDConnectionsIDActions(approve);
  ASSERT_FALSE(forbidden.ok());
  EXPECT_TRUE(base::Is<PostOstrelGatewaysGatewayIDConnectionsIDActionsForbidden>(forbidden.error()));
  EXPECT_EQ(forbidden.error()->Message(), kNotAuthorizedText);

  // 409 is not listed for delete, so this goes to the fallback. The fixture labels every non-empty
  // body as JSON, so it is the text "conflict" failing to decode that leads to the ServerError,
  // not its content type.
  Queue(409, "conflict");
  DeleteOstrelGatewaysGatewayIDConnectionsIDParams del;
  del.GatewayID = "g1";
  del.ID = "c1";
  auto conflict = client().DeleteOstrelGatewaysGatewayIDConnectionsID(del);
  ASSERT_FALSE(conflict.ok());
  EXPECT_EQ(conflict.error()->Message(), "Error response from server. Status code: 409; description: conflict.");

  Queue(200, R"({"id":"c9","name":"renamed","network_type":"classic","status":"attached"})");
  PatchOstrelGatewaysGatewayIDConnectionsIDParams rename;
  rename.GatewayID = "g1";
  rename.ID = "c9";
  rename.Body.Name = "renamed";
  auto renamed = client().PatchOstrelGatewaysGatewayIDConnectionsID(rename);
  // The payload may be used only after this check, so a failure stops the test here and prints the
  // error's text.
  ASSERT_TRUE(renamed.ok()) << base::MessageOf(renamed.error());
  EXPECT_EQ(renamed->Payload.Name, "renamed");
  EXPECT_EQ(renamed->Payload.Status, "attached");
}

}  // namespace
