// Numbers beyond the range of a double, as real services sometimes send
// them: ignored under keys that match no field, refused in a field that is
// read, and never quoted in an error text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json_reader.h"
#include "model_test_util.h"
#include "models/bodies/gateway_list_body.h"
#include "models/gateway.h"
#include "models/oxerror.h"
#include "sdk/configuration/core_config/zorv_config_data.h"

namespace {

using namespace models;
using namespace models::bodies;

// 1 followed by 400 zeros: beyond a double without an exponent.
const std::string kHugeInteger = "1" + std::string(400, '0');

TEST(HugeNumbers, AreIgnoredUnderKeysThatMatchNoField) {
  struct Case {
    const char* where;
    std::string body;
  };
  const Case cases[] = {
      {"beside the fields", R"({"id":"gw1","x":1e400,"name":"edge","global":true})"},
      {"negative", R"({"id":"gw1","x":-1E+400,"name":"edge","global":true})"},
      {"without an exponent", R"({"id":"gw1","x":)" + kHugeInteger + R"(,"name":"edge","global":true})"},
      {"in a nested object and list",
       R"({"id":"gw1","meta":{"a":[1e400,2,-3e999],"b":1.5e308},"name":"edge","global":true})"},
      {"first and last", R"({"x":1e400,"id":"gw1","name":"edge","global":true,"y":9e9999})"},
      {"in an unknown member of a nested record",
       R"({"id":"gw1","name":"edge","global":true,"resource_group":{"id":"rg","size":1e400}})"},
  };
  for (const auto& c : cases) {
    Gateway g;
    ASSERT_EQ(g.UnmarshalBinary(c.body), nullptr) << c.where;
    EXPECT_EQ(g.ID, "gw1") << c.where;
    EXPECT_EQ(g.Name, "edge") << c.where;
    EXPECT_TRUE(g.Global) << c.where;
  }

  // Records of a page, one of them with such a key: every record, in order,
  // the same as without it.
  const std::string page = R"({"limit":2,"ostrel_gateways":[{"id":"a","name":"one"},)"
                           R"({"id":"b","score":1e400,"name":"two"}],"total_count":2})";
  const std::string plain = R"({"limit":2,"ostrel_gateways":[{"id":"a","name":"one"},)"
                            R"({"id":"b","name":"two"}],"total_count":2})";
  EXPECT_EQ(models_test::RoundTrip<GetOstrelGatewaysOKBody>(page),
            models_test::RoundTrip<GetOstrelGatewaysOKBody>(plain));

  // An error body the same way: its text is what the user reads.
  Oxerror e;
  ASSERT_EQ(
      e.UnmarshalBinary(R"({"errors":[{"code":"busy","retry":1e400,"message":"Try later"}],"trace":"t1"})"),
      nullptr);
  EXPECT_EQ(e.Error(), "Error code: busy\nError message: Try later\nTrace ID: t1\n");
}

TEST(HugeNumbers, InAFieldThatIsReadFailTheDecodeWithoutQuotingThem) {
  struct Case {
    std::string body;
    std::string want;
  };
  const Case cases[] = {
      {R"({"limit":1e400})",
       "json: cannot decode number out of range into field GetOstrelGatewaysOKBody.limit of type int64"},
      {R"({"total_count":-)" + kHugeInteger + "}",
       "json: cannot decode number out of range into field GetOstrelGatewaysOKBody.total_count of type "
       "int64"},
      {R"({"ostrel_gateways":[{"id":1e400}]})",
       "json: cannot decode number into field GetOstrelGatewaysOKBody.ostrel_gateways[0].id of type string"},
      {R"({"ostrel_gateways":[{"created_at":7e777}]})",
       "json: cannot decode number into field GetOstrelGatewaysOKBody.ostrel_gateways[0].created_at of type "
       "date-time"},
      {R"({"ostrel_gateways":1e400})",
       "json: cannot decode number into field GetOstrelGatewaysOKBody.ostrel_gateways of type array of "
       "Gateway"},
      {"1e400", "json: cannot decode number into a value of type GetOstrelGatewaysOKBody"},
  };
  for (const auto& c : cases) {
    GetOstrelGatewaysOKBody page = models_test::Decode<GetOstrelGatewaysOKBody>(R"({"limit":5})");
    const base::ErrorPtr err = page.UnmarshalBinary(c.body);
    ASSERT_NE(err, nullptr) << c.body;
    EXPECT_EQ(err->Message(), c.want) << c.body;
    EXPECT_EQ(page.Limit, 5) << c.body;  // the receiver is left as it was
  }
}

TEST(HugeNumbers, ParseRefusesThemUnlessAskedForInfinitiesAndNeverQuotesThem) {
  using base::json::OutOfRange;
  using base::json::Parse;

  // Refused by default, with the place and without the number's text.
  const auto refused = Parse(R"({"a":"secret-1e400","b":-1e400})");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(base::MessageOf(refused.error()), "invalid JSON: number out of range at offset 24");
  EXPECT_NE(base::As<base::json::SyntaxError>(refused.error()), nullptr);
  const auto plain_huge = Parse("[" + kHugeInteger + "]");
  ASSERT_FALSE(plain_huge.ok());
  EXPECT_EQ(base::MessageOf(plain_huge.error()), "invalid JSON: number out of range at offset 1");

  // Read as infinities of their sign; numbers that merely lose precision or
  // underflow are read as the parser always read them.
  const auto read = Parse(R"({"a":1e400,"b":[-2E+999,1e-400,1.7976931348623157e308],"a2":"1e400"})",
                          base::json::kMaxDepth, OutOfRange::kInfinity);
  ASSERT_TRUE(read.ok()) << base::MessageOf(read.error());
  EXPECT_TRUE(std::isinf((*read)["a"].get<double>()));
  EXPECT_GT((*read)["a"].get<double>(), 0);
  EXPECT_TRUE(std::isinf((*read)["b"][0].get<double>()));
  EXPECT_LT((*read)["b"][0].get<double>(), 0);
  EXPECT_EQ((*read)["b"][1].get<double>(), 0.0);
  EXPECT_EQ((*read)["b"][2].get<double>(), 1.7976931348623157e308);
  EXPECT_EQ((*read)["a2"], "1e400");

  // Duplicate keys keep the last value, as always; the number's place among
  // the values is what marks it.
  const auto dup = Parse(R"({"k":1e400,"k":3,"j":[1,1e400]})", base::json::kMaxDepth, OutOfRange::kInfinity);
  ASSERT_TRUE(dup.ok());
  EXPECT_EQ((*dup)["k"], 3);
  EXPECT_EQ((*dup)["j"][0], 1);
  EXPECT_TRUE(std::isinf((*dup)["j"][1].get<double>()));

  // Any other fault of such a document is reported at the same place as in
  // the same document without the number, and quotes nothing of it.
  const auto broken = Parse(R"({"x":1e400,"token":"SECRET)", base::json::kMaxDepth, OutOfRange::kInfinity);
  const auto same_place = Parse(R"({"x":1    ,"token":"SECRET)");
  ASSERT_FALSE(broken.ok());
  ASSERT_FALSE(same_place.ok());
  EXPECT_EQ(base::MessageOf(broken.error()), base::MessageOf(same_place.error()));
  EXPECT_EQ(base::MessageOf(broken.error()).find("SECRET"), std::string::npos);
  // A syntax fault before the number is the verdict, as the parser finds it.
  const auto earlier = Parse(R"({"x":tru,"y":1e400})");
  ASSERT_FALSE(earlier.ok());
  EXPECT_NE(base::MessageOf(earlier.error()).find("syntax error"), std::string::npos)
      << base::MessageOf(earlier.error());
}

// The configuration files keep refusing such documents (they are rewritten
// whole, and an infinity has no JSON form to write back), with a text that
// quotes nothing of the file.
TEST(HugeNumbers, TheHostFileStillRefusesThem) {
  sdk::core_config::ZORVConfigData d;
  const base::ErrorPtr err = d.Unmarshal(R"({"IAMToken":"Bearer SECRET","Extra":1e400})");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message().find("SECRET"), std::string::npos) << err->Message();
  EXPECT_EQ(err->Message().find("1e400"), std::string::npos) << err->Message();
}

}  // namespace
