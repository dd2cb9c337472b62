// Documents are decoded straight from their text when they are plain, and
// from their parsed form otherwise. Both ways must give the same record, or
// the same error, for every body; and the direct way must really take the
// plain pages a listing receives.
#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_reader.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/connection.h"
#include "models/gateway.h"
#include "models/oxerror.h"

namespace {

using namespace models;
using namespace models::bodies;

// The decode from the parsed document alone (numbers beyond a double read
// as infinities, as the records read them).
template <class R>
base::ErrorPtr ParsedDecode(std::string_view bytes, R& out) {
  auto doc = base::json::Parse(bytes, base::json::kMaxDepth, base::json::OutOfRange::kInfinity);
  if (!doc) return doc.error();
  if (!doc->is_null() && !doc->is_object()) {
    return base::Make<DecodeError>("json: cannot decode " + base::json::TypeName(*doc) + " into a value of type " +
                                   std::string(R::kName));
  }
  return DecodeValue(*doc, std::string(R::kName), out);
}

// Decodes body both ways into receivers holding the same earlier record and
// expects the same outcome. Returns whether the direct way took it.
template <class R>
bool ExpectSameOutcome(std::string_view body, std::string_view prefilled) {
  R direct;
  R parsed;
  EXPECT_EQ(direct.UnmarshalBinary(prefilled), nullptr);
  EXPECT_EQ(parsed.UnmarshalBinary(prefilled), nullptr);
  const base::ErrorPtr got = direct.UnmarshalBinary(body);
  const base::ErrorPtr want = ParsedDecode(body, parsed);
  EXPECT_EQ(base::MessageOf(got), base::MessageOf(want)) << body;
  if constexpr (std::equality_comparable<R>) {
    EXPECT_EQ(direct, parsed) << body;
  }
  EXPECT_EQ(direct.MarshalBinary(), parsed.MarshalBinary()) << body;
  R probe;
  return DecodeDirect(body, probe);
}

std::string Page(std::string_view gateways) {
  return R"({"first":{"href":"https://h/v1/ostrel_gateways?limit=2"},"limit":2,)"
         R"("next":{"href":"https://h/v1/ostrel_gateways?limit=2&start=x"},"total_count":5,"ostrel_gateways":[)" +
         std::string(gateways) + "]}";
}

constexpr std::string_view kGateway =
    R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"crn:v1:a/acct::gateway:g1","global":false,"id":"g1",)"
    R"("location":"us-south","name":"gw-1","resource_group":{"href":"https://rg/1","id":"rg1"},"status":"available"})";

constexpr std::string_view kPrefilled =
    R"({"limit":9,"ostrel_gateways":[{"id":"old","name":"old","created_at":"2019-01-01T00:00:00Z"}]})";

// A page of one gateway with count members k0..k<count-1> ahead of the
// given ones.
std::string Many(int count, std::string_view members) {
  std::string g = "{";
  for (int k = 0; k < count; ++k) g += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
  return R"({"ostrel_gateways":[)" + g + std::string(members) + "}]}";
}

struct DirectCase {
  std::string body;
  bool direct;  // whether the direct way may decide it
};

TEST(DirectDecode, GatewayPagesDecodeTheSameBothWays) {
  const std::string g(kGateway);
  const DirectCase cases[] = {
      // Plain pages: taken directly.
      {Page(g), true},
      {Page(g + "," + g + ",null"), true},
      {Page(""), true},
      {"  \r\n\t" + Page(g) + " \n", true},
      {R"({"ostrel_gateways":null,"first":null,"next":null,"total_count":null})", true},
      {"null", true},
      {"{}", true},
      {R"({"OSTREL_GATEWAYS":[{"ID":"upper","Name":"n","GLOBAL":true}],"Limit":-0})", true},
      {R"({"limit":9223372036854775807,"total_count":-9223372036854775808})", true},
      {R"({"ostrel_gateways":[{"name":"tab\there \"q\" \\ \/ \u00e9 \ud83d\ude00 \u0000 end","extra":[1,{"x":[]}]}]})", true},
      {R"({"ostrel_gateways":[{"name":"caf)" "\xc3\xa9" R"( )" "\xe4\xb8\xad" R"( )" "\xf0\x9f\x98\x80" R"("}]})", true},
      {R"({"ostrel_gateways":[{"created_at":"","id":"epoch"},{"created_at":"2020-03-31T10:00:00+01:00"}]})", true},
      {R"({"ostrel_gateways":[{"created_at":"2020-03-31T10:00:00.123456Z"},{"created_at":"2020-03-31T10:00:00"}]})", true},
      // A date-time with escapes is read from its text, one without where it stands.
      {R"({"ostrel_gateways":[{"created_at":"2020-03-31T10:00:00\u002e25\u005a"},{"created_at":"2020-03-31T10:00:00Z"}]})", true},
      {R"({"ostrel_gateways":[{"created_at":"2020\/03\/31"}]})", false},
      {R"({"unknown":{"deep":[[[[1.5,-0.25,0,true,false,null,"s"]]]]},"limit":3})", true},
      // Records are walked by their own indexing: white space, nulls and
      // brackets inside texts between and within them.
      {"{\"ostrel_gateways\":[ \n" + g + " ,\tnull , " + g + "\r\n],\"limit\":2}", true},
      {R"({"ostrel_gateways":[{"name":"a}\"]","id":"b" },{ "name":"{[" , "resource_group":{"id":"}"} },{}],"limit":1})", true},
      {R"({"ostrel_gateways":[{},{ },null,{"extra":{"a":[{}]}}]})", true},
      // A first record much shorter or much longer than the rest (the
      // list's room is sized from the first).
      {Page("{}," + g + "," + g + "," + g + "," + g + "," + g + "," + g + "," + g + "," + g + "," + g), true},
      {Page(g + ",{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}"), true},
      // Syntax errors, refused by the parser with its own texts.
      {"", false},
      {"   ", false},
      {Page(g).substr(0, 120), false},
      {Page(g) + "x", false},
      {Page(g + ","), false},
      {R"({"limit":01})", false},
      {R"({"limit":1.})", false},
      {R"({"limit":-})", false},
      {R"({"limit":tru})", false},
      {R"({"ostrel_gateways":[{"name":"a)" "\x01" R"("}]})", false},
      {R"({"ostrel_gateways":[{"name":")" "\xff" R"("}]})", false},
      {R"({"ostrel_gateways":[{"name":")" "\xc0\xaf" R"("}]})", false},
      {R"({"ostrel_gateways":[{"name":")" "\xed\xa0\x80" R"("}]})", false},
      {R"({"ostrel_gateways":[{"name":")" "\xe4\xb8" R"("}]})", false},
      {R"({"ostrel_gateways":[{"name":"\ud83d"}]})", false},
      {R"({"ostrel_gateways":[{"name":"\ude00"}]})", false},
      {R"({"ostrel_gateways":[{"name":"\ud83d\u0041"}]})", false},
      {R"({"ostrel_gateways":[{"name":"\x41"}]})", false},
      {R"({"ostrel_gateways":[{"name":"\u00G1"}]})", false},
      {std::string(R"({"limit":1)") + '\0' + "}", false},
      {std::string(R"({"limit":1})") + '\0', false},
      {"{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}", false},
      {"\xef\xbb\xbf" + Page(g), false},
      // Valid documents the direct way leaves to the parsed form.
      {R"({"limit":1e2})", false},
      {R"({"limit":1.5})", false},
      {R"({"limit":9223372036854775808})", false},
      {R"({"limit":-9223372036854775809})", false},
      {R"({"limit":"1"})", false},
      {R"({"limit":2,"unknown":1e999})", false},
      {R"({"ostrel_gateways":{}})", false},
      {R"({"ostrel_gateways":[1]})", false},
      {R"({"ostrel_gateways":[{"global":"yes"}]})", false},
      {R"({"ostrel_gateways":[{"name":7}]})", false},
      {R"({"ostrel_gateways":[{"created_at":"yesterday"}]})", false},
      {R"({"ostrel_gateways":[{"created_at":5}]})", false},
      {R"({"ostrel_gateways":[{"resource_group":"rg"}]})", false},
      {R"({"next":[]})", false},
      {R"({"next":{"href":false}})", false},
      {"[]", false},
      {R"("text")", false},
      {"12", false},
      // Keys the direct way cannot match on their written form alone.
      {R"({"ostrel_gateways":[{"name":"a","Name":"b","name":"c"}]})", false},
      {R"({"ostrel_gateways":[{"name":"a","name":null}]})", false},
      {R"({"ostrel_gateways":[{"n\u0061me":"escaped key"}]})", false},
      {R"({"ostrel_gateways":[{"na\"me":"escaped quote in a key","name":"n"}]})", false},
      // A key that matches one the reader already found, written after it.
      {R"({"ostrel_gateways":[{"id":"a","name":"n","status":"s","ID":"b"}]})", false},
      {R"({"ostrel_gateways":[{"id":"a","status":"s","name":"n","Status":null}]})", false},
      // Matching keys that no field asks for do not stop the direct way.
      {R"({"ostrel_gateways":[{"x":1,"name":"n","X":2,"id":"i"}]})", true},
      // Members in another order than the fields are read in.
      {R"({"ostrel_gateways":[{"status":"s","resource_group":{"id":"r","href":"h"},"name":"n","location":"l",)"
       R"("id":"i","global":true,"crn":"c","created_at":"2020-03-31T10:00:00Z"}]})",
       true},
      {R"({"ostrel_gateways":[{"name":"n","id":"i","name2":"x","Status":"s","crn":"c"}]})", true},
      // Objects of more members than are held inline: every field found,
      // and a repeated key refused wherever it stands.
      {Many(17, R"("name":"n","id":"i")"), true},
      {Many(17, R"("name":"n","id":"i","NAME":"m")"), false},
      {Many(20, R"("status":"s","K3":"again","id":"i")"), true},
  };
  for (const auto& c : cases) {
    const bool direct = ExpectSameOutcome<GetOstrelGatewaysOKBody>(c.body, kPrefilled);
    EXPECT_EQ(direct, c.direct) << c.body;
  }
}

TEST(DirectDecode, OtherRecordsDecodeTheSameBothWays) {
  const DirectCase connections[] = {
      {R"({"id":"c1","name":"n","network_type":"vpc","status":"attached"})", true},
      {R"({"ID":"c1","Network_Type":"classic"})", true},
      {R"({"id":["c1"]})", false},
      {R"({"id":"c1",})", false},
  };
  for (const auto& c : connections) {
    EXPECT_EQ(ExpectSameOutcome<Connection>(c.body, R"({"id":"old"})"), c.direct) << c.body;
  }
  const DirectCase errors[] = {
      {R"({"errors":[{"code":"not_found","message":"no such gateway","target":{"name":"id","type":"parameter"}}],)"
       R"("trace":"t-1"})",
       true},
      {R"({"errors":[{"message":"bad \u001b[31m colour"}],"trace":"t"})", true},
      {R"({"errors":[{"target":[]}]})", false},
      {R"({"errors":"none"})", false},
  };
  for (const auto& c : errors) EXPECT_EQ(ExpectSameOutcome<Oxerror>(c.body, R"({"trace":"old"})"), c.direct) << c.body;
}

}  // namespace
