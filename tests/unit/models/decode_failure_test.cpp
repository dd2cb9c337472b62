// A value of the wrong JSON type fails the whole decode, with a readable
// text, and leaves the record as it was.
#include <gtest/gtest.h>

#include <functional>

#include "base/json_reader.h"
#include "model_test_util.h"
#include "models/bodies/connection_list_body.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/connection.h"
#include "models/gateway.h"
#include "models/location_detail.h"
#include "models/oxerror.h"

namespace {

using namespace models;
using namespace models::bodies;

// One bad input and the error text it should produce.
struct FailureCase {
  const char* body;
  const char* want;  // the error text; empty: only the kind is checked
};

// Decodes each body into a receiver that already holds a decoded record and
// checks that decoding fails and the receiver's encoding did not change.
template <class R>
void ExpectFailures(const char* prefilled, std::initializer_list<FailureCase> cases) {
  for (const auto& c : cases) {
    // A fresh receiver for each body, so damage done by one case cannot hide or cause a failure in
    // the next.
    R r = models_test::Decode<R>(prefilled);
    // The encoding stands in for the record's state, so the prefilled text should set the fields
    // that the bad bodies try to change.
    const std::string before = r.MarshalBinary();
    const base::ErrorPtr err = r.UnmarshalBinary(c.body);
    // ASSERT_NE returns from the function on failure, which keeps Message() from being called on a
    // null error. It also requires the function to return void.
    ASSERT_NE(err, nullptr) << c.body;
    if (*c.want != '\0') {
      EXPECT_EQ(err->Message(), c.want) << c.body;
    }
    EXPECT_EQ(r.MarshalBinary(), before) << c.body;
  }
}

TEST(DecodeFailure, Gateway) {
  // Most bodies put a valid new id ahead of the bad field. A decoder that wrote straight into the
  // receiver would have replaced old with new before failing, and the comparison of encodings
  // would show it. The error path uses the field's lower-case name even where the body spells the
  // key ID.
  ExpectFailures<Gateway>(
      R"({"id":"old","created_at":"2020-03-31T10:00:00Z","resource_group":{"id":"rg"}})",
      {
          {R"({"id":"new","name":5})", "json: cannot decode number into field Gateway.name of type string"},
          {R"({"id":"new","global":"yes"})",
           "json: cannot decode string into field Gateway.global of type bool"},
          {R"({"id":"new","created_at":20200331})",
           "json: cannot decode number into field Gateway.created_at of type date-time"},
          {R"({"id":"new","created_at":{}})",
           "json: cannot decode object into field Gateway.created_at of type date-time"},
          {R"({"id":"new","resource_group":[]})",
           "json: cannot decode array into field Gateway.resource_group of type GatewayResourceGroup"},
          {R"({"id":"new","resource_group":{"id":1}})",
           "json: cannot decode number into field Gateway.resource_group.id of type string"},
          {R"({"ID":true})", "json: cannot decode bool into field Gateway.id of type string"},
          {"[]", "json: cannot decode array into a value of type Gateway"},
          {R"("gateway")", "json: cannot decode string into a value of type Gateway"},
          {"", "unexpected end of JSON input"},
          {"{\"id\":", ""},
          {"not json", ""},
      });
}

TEST(DecodeFailure, ListBodies) {
  // Paths carry the index of the failing item: in the first body item 0 is fine and item 1 has the
  // bad name, giving ostrel_gateways[1].name. For limit, 1e2 is refused although it equals 100,
  // and 9223372036854775808 is one more than the largest int64.
  ExpectFailures<GetOstrelGatewaysOKBody>(
      R"({"limit":10,"ostrel_gateways":[{"id":"g0"}],"next":{"href":"https://n"}})",
      {
          {R"({"ostrel_gateways":[{"id":"a"},{"name":true}]})",
           "json: cannot decode bool into field GetOstrelGatewaysOKBody.ostrel_gateways[1].name of type "
           "string"},
          {R"({"ostrel_gateways":{}})",
           "json: cannot decode object into field GetOstrelGatewaysOKBody.ostrel_gateways of type array of "
           "Gateway"},
          {R"({"ostrel_gateways":[1]})",
           "json: cannot decode number into field GetOstrelGatewaysOKBody.ostrel_gateways[0] of type "
           "Gateway"},
          {R"({"limit":1.5})",
           "json: cannot decode number 1.5 into field GetOstrelGatewaysOKBody.limit of type int64"},
          {R"({"limit":1e2})", ""},
          {R"({"limit":9223372036854775808})", ""},
          {R"({"total_count":"3"})",
           "json: cannot decode string into field GetOstrelGatewaysOKBody.total_count of type int64"},
          {R"({"next":{"href":3}})",
           "json: cannot decode number into field GetOstrelGatewaysOKBody.next.href of type string"},
          {R"({"first":"https://f"})",
           "json: cannot decode string into field GetOstrelGatewaysOKBody.first of type "
           "GetOstrelGatewaysOKBodyFirst"},
      });
  ExpectFailures<GetOstrelGatewaysGatewayIDConnectionsOKBody>(
      R"({"connections":[{"id":"c0"}]})",
      {{R"({"connections":[{"network_type":["vpc"]}]})",
        "json: cannot decode array into field "
        "GetOstrelGatewaysGatewayIDConnectionsOKBody.connections[0].network_type of type string"}});
  ExpectFailures<GetLocationsOKBody>(
      R"({"locations":[{"name":"r"}]})",
      {{R"({"locations":[{"type":{}}]})",
        "json: cannot decode object into field GetLocationsOKBody.locations[0].type of type string"}});
}

TEST(DecodeFailure, OtherRecords) {
  // The third path runs through a list and a nested record, and the error names the innermost
  // field. The HTML body is not JSON at all, as a reply from a proxy may be.
  ExpectFailures<Oxerror>(
      R"({"errors":[{"code":"c"}],"trace":"t"})",
      {
          {R"({"errors":"x"})", ""},
          {R"({"errors":[{"target":{"name":{"a":[]}}}]})",
           "json: cannot decode object into field Oxerror.errors[0].target.name of type string"},
          {"[1]", ""},
          {"42", ""},
          {"<html>bad gateway</html>", ""},
      });
  ExpectFailures<LocationDetail>(
      R"({"name":"r","local_connection_locations":[{"name":"l"}]})",
      {{R"({"local_connection_locations":[{"display_name":false}]})",
        "json: cannot decode bool into field LocationDetail.local_connection_locations[0].display_name of "
        "type string"}});
  // The nested braces are a list of one case; the outer pair makes the initializer_list and the
  // inner one the FailureCase.
  ExpectFailures<Connection>(R"({"id":"c"})", {{R"({"status":0})", ""}});
  ExpectFailures<PostOstrelGatewaysBody>(
      R"({"global":false})",
      {{R"({"global":"false"})",
        "json: cannot decode string into field PostOstrelGatewaysBody.global of type bool"}});
}

TEST(DecodeFailure, ErrorKinds) {
  // One record serves all three calls. Well-formed JSON of the wrong shape gives DecodeError,
  // whether the fault is in a field or in the whole document, while text that stops early gives
  // SyntaxError. Callers can tell the two apart by kind without reading the message.
  Gateway g;
  EXPECT_TRUE(base::Is<DecodeError>(g.UnmarshalBinary(R"({"name":1})")));
  EXPECT_TRUE(base::Is<DecodeError>(g.UnmarshalBinary("[]")));
  EXPECT_TRUE(base::Is<base::json::SyntaxError>(g.UnmarshalBinary("{")));
}

TEST(Decode, DocumentNullGivesAnEmptyRecord) {
  Gateway g = models_test::Decode<Gateway>(R"({"id":"g1","global":true})");
  // A null document is a success, not a failure, so here the receiver does change: both id and
  // global are cleared instead of being kept.
  ASSERT_EQ(g.UnmarshalBinary("null"), nullptr);
  EXPECT_EQ(g, Gateway{});
}

TEST(Decode, HostileInputEndsInAnErrorOrARecord) {
  // The brackets balance, so this is valid JSON with 100000 levels. A reader that recursed without
  // a bound could run out of stack on it.
  const std::string deep_array = std::string(100000, '[') + std::string(100000, ']');
  const std::string deep_object = [] {
    std::string s;
    // These objects are opened 50000 times and never closed, so no decoder can accept the text,
    // whatever fields it knows.
    for (int i = 0; i < 50000; ++i) s += R"({"errors":)";
    return s;
  }();
  // One null here and 100000 from the loop make the 100001 items counted at the end.
  std::string many_nulls = R"({"ostrel_gateways":[null)";
  for (int i = 0; i < 100000; ++i) many_nulls += ",null";
  many_nulls += "]}";
  // Within the depth bound, nested objects in places where records or texts
  // are expected.
  std::string nested = R"({"x":)";
  for (int i = 0; i < 100; ++i) nested += R"({"name":)";
  // The 100 closing braces match the loop, and the last one closes the outer object around x.
  nested += "1" + std::string(100, '}') + "}";

  // The order matters, since the loop below picks the two-byte text by its index, 4. That text
  // needs its explicit length: built from the literal alone, it would end at the leading zero byte
  // and be empty.
  const std::string inputs[] = {deep_array,
                                deep_object,
                                many_nulls,
                                nested,
                                std::string("\0\xff", 2),
                                R"({"ostrel_gateways":[{"resource_group":{"resource_group":{}}}]})"};
  // Each decoder works on a temporary record, so nothing carries over from one input to the next.
  const std::function<base::ErrorPtr(const std::string&)> decoders[] = {
      [](const std::string& s) { return Gateway{}.UnmarshalBinary(s); },
      [](const std::string& s) { return Oxerror{}.UnmarshalBinary(s); },
      [](const std::string& s) { return LocationDetail{}.UnmarshalBinary(s); },
      [](const std::string& s) { return GetOstrelGatewaysOKBody{}.UnmarshalBinary(s); },
      [](const std::string& s) { return GetOstrelGatewaysGatewayIDConnectionsOKBody{}.UnmarshalBinary(s); },
      [](const std::string& s) { return GetLocationsOKBody{}.UnmarshalBinary(s); },
  };
  for (const auto& decode : decoders) {
    EXPECT_NE(decode(deep_array), nullptr);
    EXPECT_NE(decode(deep_object), nullptr);
    EXPECT_NE(decode(inputs[4]), nullptr);
    // Some of these inputs may decode for one record type and fail for another, so no result is
    // checked; a crash or a hang is what would fail the test.
    for (const auto& in : inputs) (void)decode(in);  // must simply return
  }
  GetOstrelGatewaysOKBody page;
  // This list is long but flat, so it must decode: the bound is on depth, and the null items keep
  // their slots.
  ASSERT_EQ(page.UnmarshalBinary(many_nulls), nullptr);
  EXPECT_EQ(ItemsOf(page.OstrelGateways).size(), 100001u);
}

}  // namespace
