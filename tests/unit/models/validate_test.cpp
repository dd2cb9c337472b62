/*
 * Decodes small JSON bodies into the models and compares the exact text of what Validate returns,
 * then tries the URL pattern by itself. A null ErrorPtr means valid; a failure is a
 * CompositeError, and a nested model contributes its own composite, so the texts nest as the
 * models do. Since whole strings are compared, the order in which fields are checked is part of
 * what the tests hold fixed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model_test_util.h"
#include "models/bodies/connection_bodies.h"
#include "models/bodies/connection_list_body.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/connection.h"
#include "models/gateway.h"
#include "models/location_detail.h"
#include "models/locations.h"
#include "models/oxerror.h"
#include "models/validation.h"

namespace {

using namespace models;
using namespace models::bodies;
using models_test::Decode;

// The pattern as a failure message shows it, with the single quotes included. The raw string keeps
// the backslashes as they are.
const std::string kURL = R"('^http(s)?:\/\/([^\/?#]*)([^?#]*)(\?([^#]*))?(#(.*))?$')";
// Header that opens the text of each composite. Two in a row mean that the first failure of the
// outer composite is itself a composite: a gateway with a bad resource_group.href gives the
// gateway's header, then the resource group's, then the failing line.
const std::string kList = "validation failure list:\n";

// Wraps decoding and validation in one callable type, so that a single table can hold rows for
// different models. Nothing is decoded until the loop calls it.
template <class R>
std::function<base::ErrorPtr()> Validating(const char* body) {
  // Captures only the pointer, so the text must outlive the callable; the string literals in the
  // table do. The decoded model is a temporary destroyed before the caller reads the error, so the
  // error must not refer back to it.
  return [body] { return Decode<R>(body).Validate(); };
}

// Failures of one model are joined by line feeds in field order, and a list of models stops at its
// first failing item without stopping the fields after it. With items null, ok_code, Not_Found and
// a bad more_info, the null is skipped, the second passes, the third is reported and the fourth is
// not, yet the bad trace still follows.
TEST(Validate, FailureTexts) {
  struct Case {
    const char* name;
    std::function<base::ErrorPtr()> validate;
    std::string want;  // empty: valid
  };
  // An absent optional field passes its checks, while a required list must be present but may be
  // empty. A limit of 0 passes like an absent one although the lower bound is 1, and -5 fails;
  // total_count accepts 0 and rejects -1. Allowed values are compared with case, so "Region" is
  // refused where "region" is accepted.
  const Case cases[] = {
      {"connection direct", Validating<Connection>(R"({"network_type":"direct"})"),
       kList + "network_type in body should be one of [vpc classic]"},
      {"connection vpc", Validating<Connection>(R"({"network_type":"vpc"})"), ""},
      {"connection without type", Validating<Connection>("{}"), ""},
      {"location zone", Validating<Locations>(R"({"type":"zone"})"),
       kList + "type in body should be one of [region]"},
      {"location detail zone", Validating<LocationDetail>(R"({"type":"Region"})"),
       kList + "type in body should be one of [region]"},
      {"location detail, items never fail",
       Validating<LocationDetail>(R"({"local_connection_locations":[{"type":"x"}]})"), ""},
      {"error body without errors", Validating<Oxerror>("{}"), kList + "errors in body is required"},
      {"error body, empty list and good trace", Validating<Oxerror>(R"({"errors":[],"trace":"ok-1_A"})"), ""},
      {"error body, bad trace", Validating<Oxerror>(R"({"errors":[],"trace":"a b"})"),
       kList + "trace in body should match '^[-0-9a-zA-Z_]+$'"},
      {"error body, first failing item only",
       Validating<Oxerror>(
           R"({"errors":[null,{"code":"ok_code"},{"code":"Not_Found"},{"more_info":"x"}],"trace":"#"})"),
       kList + kList +
           "code in body should match '^[a-z]+(_[a-z]+)*$'\ntrace in body should match '^[-0-9a-zA-Z_]+$'"},
      {"error item, empty target", Validating<OxerrorErrorsItems0>(R"({"target":{}})"),
       kList + kList + "target.name in body is required\ntarget.type in body is required"},
      {"error item, bad target type and link",
       Validating<OxerrorErrorsItems0>(R"({"more_info":"www.x.com","target":{"name":"n","type":"cookie"}})"),
       kList + "more_info in body should match " + kURL + "\n" + kList +
           "target.type in body should be one of [field parameter header]"},
      {"error item, good",
       Validating<OxerrorErrorsItems0>(
           R"({"code":"a_b","more_info":"https://d/x?y#z","target":{"name":"n","type":"header"}})"),
       ""},
      {"gateway resource group", Validating<Gateway>(R"({"resource_group":{"href":"HTTP://rc"}})"),
       kList + kList + "resource_group.href in body should match " + kURL},
      {"create body, resource group id",
       Validating<PostOstrelGatewaysBody>(
           R"({"resource_group":{"id":"0b6c0a3e-1f1a-4c1b-9d5e-0123456789a"}})"),
       kList + kList +
           "body.resource_group.id in body should match "
           "'^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$'"},
      {"create body, good id",
       Validating<PostOstrelGatewaysBody>(
           R"({"resource_group":{"id":"0B6C0A3E-1f1a-4c1b-9d5e-0123456789ab"}})"),
       ""},
      {"action maybe",
       Validating<PostOstrelGatewaysGatewayIDConnectionsIDActionsBody>(R"({"action":"maybe"})"),
       kList + "body.action in body should be one of [approve reject]"},
      {"action reject",
       Validating<PostOstrelGatewaysGatewayIDConnectionsIDActionsBody>(R"({"action":"reject"})"), ""},
      {"gateway page, limit 0 and no items", Validating<GetOstrelGatewaysOKBody>(R"({"limit":0})"), ""},
      {"gateway page, every rule in field order",
       Validating<GetOstrelGatewaysOKBody>(
           R"({"first":{},"limit":101,"next":{"href":""},"total_count":-1,
               "ostrel_gateways":[{"resource_group":{"href":"x"}},{"resource_group":{"href":"y"}}]})"),
       kList + kList + "getOstrelGatewaysOK.first.href in body is required\n" +
           "getOstrelGatewaysOK.limit in body should be less than or equal to 100\n" + kList +
           "getOstrelGatewaysOK.next.href in body should match " + kURL + "\n" +
           "getOstrelGatewaysOK.total_count in body should be greater than or equal to 0\n" + kList + kList +
           "resource_group.href in body should match " + kURL},
      {"gateway page, negative limit", Validating<GetOstrelGatewaysOKBody>(R"({"limit":-5})"),
       kList + "getOstrelGatewaysOK.limit in body should be greater than or equal to 1"},
      {"connection page without connections", Validating<GetOstrelGatewaysGatewayIDConnectionsOKBody>("{}"),
       kList + "getOstrelGatewaysGatewayIdConnectionsOK.connections in body is required"},
      {"connection page, items and links",
       Validating<GetOstrelGatewaysGatewayIDConnectionsOKBody>(
           R"({"connections":[{"network_type":"direct"}],"next":{},"limit":100,"total_count":0})"),
       kList + kList + "network_type in body should be one of [vpc classic]\n" + kList +
           "getOstrelGatewaysGatewayIdConnectionsOK.next.href in body is required"},
      {"location page without locations",
       Validating<GetLocationsOKBody>(R"({"limit":200,"first":{"href":"https://f"}})"),
       kList + "getLocationsOK.limit in body should be less than or equal to 100\n" +
           "getLocationsOK.locations in body is required"},
      {"location page, good",
       Validating<GetLocationsOKBody>(R"({"locations":[{"type":"region"}],"limit":1})"), ""},
  };
  for (const auto& c : cases) {
    const base::ErrorPtr err = c.validate();
    // An empty text cannot be confused with a failure, because the text of a failure starts with
    // the list header.
    if (c.want.empty()) {
      EXPECT_EQ(err, nullptr) << c.name << ": " << base::MessageOf(err);
    } else {
      // Ends the whole test, leaving later rows unchecked, because the next line would dereference
      // a null pointer.
      ASSERT_NE(err, nullptr) << c.name;
      EXPECT_EQ(err->Message(), c.want) << c.name;
      // Holds even for a single failure: it too arrives inside a composite rather than as a bare
      // error.
      EXPECT_TRUE(base::Is<CompositeError>(err)) << c.name;
    }
  }
}

TEST(Validate, UrlPattern) {
  struct Case {
    std::string value;
    bool ok;
  };
  const Case cases[] = {
      {"http://h", true},    {"https://h/p/q?a=1&b=2#frag", true},
      {"https://", true},    {"https://h/\xff", true},  // bytes that are not UTF-8 still count as characters
      {"ftp://h", false},    {"HTTPS://h", false},
      {"https:/h", false},   {"https://h#a\nb", false},
      {" https://h", false}, {"https://h\n", true},  // a line feed in the path is not excluded by the pattern
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate::Matches(c.value, kPatternURL), c.ok) << c.value;
  }
}

}  // namespace
