// The location operations without a network: requests the parameter records
// build, and what the readers make of the answers.
#include <gtest/gtest.h>

#include "client/locations/locations_client.h"
#include "client/operation_test_util.h"
#include "models/oxerror.h"

namespace {

using namespace client::locations;
using client_test::Answer;
using client_test::Build;
using client_test::kErrorBody;
using client_test::kErrorText;

const char kLocationsBase[] = "http://127.0.0.1:8080/v1";

// Build fills the path from the record first and merges the query when the request is made ready,
// so these checks cover both steps.
TEST(LocationRequests, QueryAndPath) {
  GetLocationsParams first;
  // Start is set here but empty, and Limit is not set at all. Neither may appear in the URL, which
  // leaves version as the only query parameter.
  first.Start = "";
  first.Version = "2020-03-31";
  EXPECT_EQ(Build(first, "GET", std::string(kLocationsBase) + "/locations").request.url,
            std::string(kLocationsBase) + "/locations?version=2020-03-31");

  GetLocationsParams next;
  // A limit of 0 must still be sent: what counts is that Limit was set, not that its value is
  // nonzero.
  next.Limit = 0;
  // The plus, slash and equals sign must come out as %2B, %2F and %3D. A bare plus in a query is
  // commonly read back as a space, which would change the page token.
  next.Start = "a+b/c=";
  next.Version = "2020-03-31";
  EXPECT_EQ(Build(next, "GET", std::string(kLocationsBase) + "/locations").request.url,
            std::string(kLocationsBase) + "/locations?limit=0&start=a%2Bb%2Fc%3D&version=2020-03-31");

  GetLocationsNameParams one;
  one.Name = "region-a";
  one.Version = "2020-03-31";
  EXPECT_EQ(Build(one, "GET", std::string(kLocationsBase) + "/locations/{name}").request.url,
            std::string(kLocationsBase) + "/locations/region-a?version=2020-03-31");

  // The slash is escaped to %2F, so the whole name stays one path segment and cannot lead out of
  // /locations. The dots need no escaping and stay as they are.
  one.Name = "../ostrel_gateways";
  EXPECT_EQ(Build(one, "GET", std::string(kLocationsBase) + "/locations/{name}").path,
            std::string(kLocationsBase) + "/locations/..%2Fostrel_gateways");
}

// Read returns null on success and leaves the parsed body in Result(). Each reader is used for
// several answers in turn, so a later Read must not show values from an earlier one.
TEST(LocationReaders, SuccessBodies) {
  GetLocationsReader list;
  ASSERT_EQ(list.Read(Answer(200, R"({"locations":[{"billing_location":"us","name":"us-south","type":"region"}],)"
                                  R"("next":{"href":"http://h/v1/locations?start=Zm9v"},"total_count":4})")),
            nullptr);
  const auto& page = list.Result().Payload;
  ASSERT_TRUE(page.Locations.has_value());
  ASSERT_EQ(page.Locations->size(), 1u);
  EXPECT_EQ((*page.Locations)[0]->BillingLocation, "us");
  EXPECT_EQ(page.TotalCount, 4);
  EXPECT_EQ(page.Next->Href, "http://h/v1/locations?start=Zm9v");

  // An empty 200 body is no error. The list filled by the previous answer must be gone, not merely
  // left untouched.
  ASSERT_EQ(list.Read(Answer(200, "")), nullptr);
  EXPECT_FALSE(list.Result().Payload.Locations.has_value());

  GetLocationsNameReader one;
  ASSERT_EQ(one.Read(Answer(200, R"({"billing_location":"us","name":"us-south","type":"region"})")), nullptr);
  EXPECT_FALSE(one.Result().Payload.LocalConnectionLocations.has_value());
  // Written back, the absent list is null.
  EXPECT_EQ(one.Result().Payload.MarshalBinary(),
            R"({"billing_location":"us","local_connection_locations":null,"name":"us-south","type":"region"})");

  // The other way round: a list that was absent in the last answer is now filled. billing_location
  // and type are missing here, and the read still succeeds.
  ASSERT_EQ(one.Read(Answer(200, R"({"name":"eu-de","local_connection_locations":[)"
                                 R"({"display_name":"Frankfurt 2","name":"fra02","type":"classic"}]})")),
            nullptr);
  ASSERT_TRUE(one.Result().Payload.LocalConnectionLocations.has_value());
  EXPECT_EQ((*one.Result().Payload.LocalConnectionLocations)[0]->DisplayName, "Frankfurt 2");
}

// The type of the error depends on status and body. 404 and 500 have types of their own per
// operation, even with an empty body; for another status, a JSON body gives models::Oxerror and an
// HTML one client::ServerError with status and text in its message.
TEST(LocationReaders, Errors) {
  struct Case {
    const char* name;
    bool detail;  // GetLocationsName, else GetLocations
    int status;
    std::string body;
    // A predicate rather than a type, because the last case has to assert what the error is not:
    // some error must come back, but not a StatusError.
    std::function<bool(const base::ErrorPtr&)> kind;
    std::string text;  // empty: not checked
  };
  const Case cases[] = {
      {"list 404", false, 404, kErrorBody, client_test::KindOf<GetLocationsNotFound>(), kErrorText},
      {"list 404 empty", false, 404, "", client_test::KindOf<GetLocationsNotFound>(), "Trace ID: \n"},
      {"list 500", false, 500, kErrorBody, client_test::KindOf<GetLocationsInternalServerError>(), kErrorText},
      {"detail 404", true, 404, kErrorBody, client_test::KindOf<GetLocationsNameNotFound>(), kErrorText},
      {"detail 500", true, 500, "", client_test::KindOf<GetLocationsNameInternalServerError>(), "Trace ID: \n"},
      {"list 502 HTML", false, 502, "<html>Bad Gateway</html>", client_test::KindOf<client::ServerError>(),
       "Error response from server. Status code: 502; description: <html>Bad Gateway</html>."},
      {"detail 403 JSON", true, 403, kErrorBody, client_test::KindOf<models::Oxerror>(), kErrorText},
      {"detail 404 not JSON", true, 404, "no such location",
       [](const base::ErrorPtr& e) { return e && !base::Is<client::StatusError>(e); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::ErrorPtr err;
    if (c.detail) {
      err = GetLocationsNameReader().Read(Answer(c.status, c.body));
    } else {
      err = GetLocationsReader().Read(Answer(c.status, c.body));
    }
    // Fatal on purpose, since Message() is called through err below. It ends the whole test, so
    // the cases after a failing one do not run.
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(c.kind(err));
    if (!c.text.empty()) {
      EXPECT_EQ(err->Message(), c.text);
    }
  }
}

}  // namespace
