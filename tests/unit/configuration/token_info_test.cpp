/*
 * Checks how claims are decoded from stored tokens and what the store derives from them. The first
 * tests pass token strings straight to the IAM and UAA decoders, covering good tokens, ones that
 * must give empty claims, and the conversion of the expiry to a clock time. The fixture then
 * writes a token into a configuration file and asks a store for identity details, so the same
 * decoding is exercised through the accessors. An undecodable token yields empty values rather
 * than an error, and still counts as a login.
 */
#include "sdk/configuration/core_config/token_info.h"

#include <gtest/gtest.h>

#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

TEST(TokenInfo, ClaimsOfAThreePartToken) {
  // The "unknown" claim holds a list that no field takes, showing that extra claims do not disturb
  // the others.
  const std::string token = MakeToken(
      R"({"email":"ada@example.com","iam_id":"IBMid-1","sub":"ada-sub","sub_type":"ServiceId","name":"Ada L",)"
      R"("account":{"ims":"ims-9","bss":"bss-7","valid":true},"exp":1700000000,"unknown":[1,2]})");
  const auto info = core_config::NewIAMTokenInfo(token);
  EXPECT_EQ(info.UserEmail, "ada@example.com");
  EXPECT_EQ(info.IAMID, "IBMid-1");
  EXPECT_EQ(info.Subject, "ada-sub");
  EXPECT_EQ(info.SubjectType, "ServiceId");
  EXPECT_EQ(info.Fullname, "Ada L");
  EXPECT_EQ(info.Accounts.IMSAccountID, "ims-9");
  EXPECT_EQ(info.Accounts.AccountID, "bss-7");
  EXPECT_TRUE(info.Accounts.Valid);
  EXPECT_EQ(info.Expiry.Unix(), 1700000000);
  EXPECT_FALSE(info.Expiry.IsZero());
}

// Every way a token can fail to decode gives empty claims.
TEST(TokenInfo, UndecodableTokensGiveEmptyClaims) {
  // Valid claims, so in the cases that use them the empty result comes from the token's framing
  // and not from its content.
  const std::string good = R"({"email":"ada@example.com","exp":1})";
  struct Case {
    const char* name;
    std::string token;
  };
  const std::string header = Segment(R"({"alg":"none"})");
  // Unpadded base64 never has a length of 4n+1. These 35 bytes encode to 47 characters, remainder
  // 3, so two letters are added to reach 49, remainder 1.
  std::string remainder_one = Segment(good);
  while (remainder_one.size() % 4 != 1) remainder_one += 'A';
  // Most claim sets carry a readable e-mail beside the defect, so a decoder that kept what it had
  // read so far would be caught. The wrong-type case has one bad claim for each decoder:
  // account.valid for IAM and user_name for UAA.
  const Case cases[] = {
      {"two parts", "bearer " + header + "." + Segment(good)},
      {"no dots", "bearer abc"},
      {"payload length leaves remainder 1", "bearer " + header + "." + remainder_one + ".sig"},
      {"payload with characters outside the URL-safe alphabet", "bearer " + header + ".eyJl+WFp/CI6.sig"},
      {"exp with a fraction", MakeToken(R"({"email":"ada@example.com","exp":1700000000.5})")},
      {"exp as text", MakeToken(R"({"email":"ada@example.com","exp":"1700000000"})")},
      {"exp beyond 64 bits", MakeToken(R"({"email":"ada@example.com","exp":18446744073709551616})")},
      {"claim of the wrong type",
       MakeToken(R"({"email":"ada@example.com","user_name":7,"account":{"valid":"yes"}})")},
      {"payload is a list", MakeToken(R"(["ada@example.com"])")},
      {"payload is not JSON", MakeToken("ada@example.com")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const auto info = core_config::NewIAMTokenInfo(c.token);
    EXPECT_EQ(info.UserEmail, "") << c.name;
    EXPECT_TRUE(info.Expiry.IsZero()) << c.name;
    // The UAA decoder gets the same tokens and must drop everything as well, including when only
    // the expiry is malformed.
    EXPECT_EQ(core_config::NewUAATokenInfo(c.token).Email, "") << c.name;
  }
}

TEST(TokenInfo, DecodingDetails) {
  // Claim keys match without regard to letter case; a fourth part does not matter.
  EXPECT_EQ(core_config::NewIAMTokenInfo(MakeToken(R"({"EMAIL":"x@y"})")).UserEmail, "x@y");
  EXPECT_EQ(core_config::NewIAMTokenInfo(MakeToken(R"({"email":"x@y"})") + ".extra").UserEmail, "x@y");
  // "-" and "_" of the URL-safe alphabet: "?>" encodes to "Pz4", "~~~" to "fn5-".
  EXPECT_EQ(core_config::NewUAATokenInfo(MakeToken(R"({"user_name":"?>~~~"})")).Username, "?>~~~");
  // Payloads of every padding length.
  for (const std::string name : {"a", "ab", "abc", "abcd"}) {
    // The payloads are 17, 18, 19 and 20 bytes long, which would need 1, 0, 2 and 1 padding
    // characters. The token carries none, so the decoder has to cope without them.
    EXPECT_EQ(core_config::NewUAATokenInfo(MakeToken(R"({"user_name":")" + name + R"("})")).Username, name);
  }
}

TEST(TokenInfo, ExpiryAsAClockTime) {
  using Clock = sdk::types::UnixTime::Clock;
  const auto info = core_config::NewIAMTokenInfo(MakeToken(R"({"exp":1700000000})"));
  EXPECT_EQ(info.Expiry.Time(), Clock::time_point(std::chrono::seconds(1700000000)));
  // No claim: the zero time, long before anything the clock holds.
  const auto none = core_config::NewIAMTokenInfo(MakeToken(R"({"email":"x@y"})"));
  EXPECT_TRUE(none.Expiry.IsZero());
  // The bound is a little under 32 years before 1970. A missing expiry must compare as earlier
  // than that, not as the epoch itself.
  EXPECT_LT(none.Expiry.Time(), Clock::time_point(std::chrono::seconds(-1'000'000'000)));
  // Far beyond the clock's range.
  const auto far = core_config::NewIAMTokenInfo(MakeToken(R"({"exp":9000000000000000000})"));
  // The number still fits a signed 64-bit integer, so Unix() returns it exactly. Converting it to
  // finer clock ticks would overflow, so Time() has to come out far in the future instead of
  // wrapping into the past.
  EXPECT_EQ(far.Expiry.Unix(), 9000000000000000000);
  EXPECT_GT(far.Expiry.Time(), Clock::time_point(std::chrono::seconds(9'000'000'000)));
}

class IdentityFromTokens : public ::testing::Test {
 protected:
  // The token is pasted into the JSON unescaped, so it must hold no quotes or backslashes; base64
  // segments have neither. Each call overwrites the same config.json, so a store should be read
  // before the next one is made. No error handler is passed.
  std::shared_ptr<core_config::ReadWriter> StoreWithToken(const std::string& iam_token) {
    WriteFile(dir_ / "config.json", R"({"IAMToken":")" + iam_token + R"("})");
    return core_config::NewCoreConfigFromPersistor(std::make_shared<configuration::DiskPersistor>(dir_ / "cf.json"),
                                                   std::make_shared<configuration::DiskPersistor>(dir_ / "config.json"),
                                                   nullptr);
  }
  // Belongs to the fixture, so the directory outlives the stores created in a test body.
  TempDir dir_;
};

TEST_F(IdentityFromTokens, DerivedOperations) {
  struct Case {
    const char* name;
    std::string claims;
    std::string email, iam_id, display, ims;
    bool service_id;
  };
  // Only the exact spelling "ServiceId" marks a service ID. Other letter cases of the value give
  // false, unlike claim keys, which match in any case.
  const Case cases[] = {
      {"user", R"({"email":"ada@example.com","iam_id":"IBMid-1","sub":"s1","account":{"ims":"42"}})",
       "ada@example.com", "IBMid-1", "ada@example.com", "42", false},
      {"no e-mail shows the subject", R"({"iam_id":"iam-ServiceId-1","sub":"ServiceId-1","sub_type":"ServiceId"})",
       "", "iam-ServiceId-1", "ServiceId-1", "", true},
      {"sub_type in another letter case", R"({"sub":"s","sub_type":"serviceid"})", "", "", "s", "", false},
      {"sub_type in upper case", R"({"sub":"s","sub_type":"SERVICEID"})", "", "", "s", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The capitalised token type shows that "Bearer" is accepted as well as "bearer".
    auto store = StoreWithToken(MakeToken(c.claims, "Bearer"));
    EXPECT_TRUE(store->IsLoggedIn());
    EXPECT_EQ(store->UserEmail(), c.email);
    EXPECT_EQ(store->IAMID(), c.iam_id);
    EXPECT_EQ(store->UserDisplayText(), c.display);
    EXPECT_EQ(store->IMSAccountID(), c.ims);
    EXPECT_EQ(store->IsLoggedInWithServiceID(), c.service_id);
  }
  // A token that does not decode still counts as a login.
  auto store = StoreWithToken("bearer not-a-token");
  EXPECT_TRUE(store->IsLoggedIn());
  // The text after "bearer" has no dots, so there is no payload to take an e-mail from.
  EXPECT_EQ(store->UserEmail(), "");
}

}  // namespace
