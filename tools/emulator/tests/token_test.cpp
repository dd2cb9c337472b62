// The token service and the bearer-token check of the gateway service:
// the 401 -> refresh -> success cycle with rotating refresh tokens, the
// claims of the access token, client credentials and grant errors.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "codec.h"
#include "support/emulator.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;

// The tests get tokens from /identity/token, by API key or refresh token, and then try them on the
// gateway service, so both halves of the login are checked against each other. Expiry is brought
// about through the control interface or the emulator's clock, so no test has to wait. Refresh and
// IamCode wrap the renewal request and the reading of its error code, and these form headers are
// the default client identity. The two services report errors in different shapes: a flat
// errorCode here, a list of errors at the gateway service.
const std::vector<std::pair<std::string, std::string>> kFormHeaders = {
    {"Authorization", "Basic c2s6c2s="},  // sk:sk
    {"Content-Type", "application/x-www-form-urlencoded"}};

// The refresh request as the plug-in sends it: fields in ascending order.
e2e::HttpAnswer Refresh(e2e::Emulator& emu, const std::string& refresh_token,
                        const std::vector<std::pair<std::string, std::string>>& headers = kFormHeaders) {
  // The token is escaped because form decoding would change some characters: a plus sign, for one,
  // would arrive as a space.
  return emu.Call("POST", "/identity/token",
                  "grant_type=refresh_token&refresh_token=" + emulator::PercentEncode(refresh_token) +
                      "&response_type=cloud_iam",
                  headers);
}

// Parses without exceptions. A body that is not a JSON object, or one without errorCode, gives an
// empty string, so a caller sees a failed comparison rather than a throw.
std::string IamCode(const e2e::HttpAnswer& answer) {
  const auto doc = nlohmann::json::parse(answer.body, nullptr, false);
  return doc.is_object() ? doc.value("errorCode", "") : "";
}

TEST(TokenService, ExpiredTokenIsRefusedThenRefreshedWithRotation) {
  e2e::Emulator emu;
  const e2e::TokenPair login = emu.Login("demo-key");
  // Shows that the token works before it is expired, so the 401 below can be put down to the
  // expiry.
  ASSERT_EQ(Api(emu, emutest::Bearer(login), "GET", "/v1/ostrel_gateways").status, 200);

  // Called without the refresh flag, this ends the access tokens and leaves the refresh token
  // usable, which the renewal below relies on.
  emu.ExpireTokens();
  const auto refused = Api(emu, emutest::Bearer(login), "GET", "/v1/ostrel_gateways");
  ASSERT_EQ(refused.status, 401);
  const auto body = Json(refused);
  EXPECT_EQ(body["errors"][0]["code"], "not_authorized");
  EXPECT_EQ(body["errors"][0]["message"], "The bearer token has expired.");
  EXPECT_EQ(body["errors"][0]["target"], (nlohmann::json{{"name", "Authorization"}, {"type", "header"}}));
  // The trace must be there and hold letters, digits, hyphens and underscores, nothing else.
  EXPECT_TRUE(std::regex_match(body["trace"].get<std::string>(), std::regex("^[-0-9a-zA-Z_]+$")));

  const auto renewed = Refresh(emu, login.refresh_token);
  ASSERT_EQ(renewed.status, 200) << renewed.body;
  const auto pair = Json(renewed);
  EXPECT_EQ(pair["token_type"], "Bearer");
  EXPECT_NE(pair["access_token"], login.access_token);
  EXPECT_NE(pair["refresh_token"], login.refresh_token);
  // The renewed token is tried on the gateway service as well; a different string alone would not
  // prove that it is valid.
  EXPECT_EQ(Api(emu, "Bearer " + pair["access_token"].get<std::string>(), "GET", "/v1/ostrel_gateways").status, 200);

  // The spent refresh token is refused as an invalid token; the new one works once.
  const auto replay = Refresh(emu, login.refresh_token);
  EXPECT_EQ(replay.status, 400);
  EXPECT_EQ(IamCode(replay), "ZORVNIM0407E");
  // This spends the second refresh token, so sending it again on the next line must fail just as
  // the first one did.
  EXPECT_EQ(Refresh(emu, pair["refresh_token"]).status, 200);
  EXPECT_EQ(IamCode(Refresh(emu, pair["refresh_token"])), "ZORVNIM0407E");
}

// A service that does not rotate: each refresh answers a new access token
// without "refresh_token", and the refresh token keeps working.
TEST(TokenService, WithoutRotationTheRefreshTokenStaysValid) {
  e2e::Emulator emu;
  const e2e::TokenPair login = emu.Login("demo-key");
  const auto set = emu.Call("POST", "/_emulator/config", R"({"rotate_refresh_tokens": false})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(Json(set)["rotate_refresh_tokens"], false);
  emu.ExpireTokens();
  // Two rounds with the same refresh token: one success would also be seen with rotation on, the
  // second would not.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto renewed = Refresh(emu, login.refresh_token);
    ASSERT_EQ(renewed.status, 200) << renewed.body;
    const auto pair = Json(renewed);
    EXPECT_FALSE(pair.contains("refresh_token")) << renewed.body;
    EXPECT_NE(pair["access_token"], login.access_token);
    EXPECT_EQ(Api(emu, "Bearer " + pair["access_token"].get<std::string>(), "GET", "/v1/ostrel_gateways").status,
              200);
  }
  // The setting takes a JSON boolean; the number 1 is refused and not converted.
  EXPECT_EQ(emu.Call("POST", "/_emulator/config", R"({"rotate_refresh_tokens": 1})").status, 400);
  // A reset brings rotation back.
  emu.Reset();
  // A new login is needed because the reset also forgot the tokens issued before it. The first
  // refresh succeeds and the second fails, which is rotation at work.
  const e2e::TokenPair again = emu.Login("demo-key");
  ASSERT_EQ(Refresh(emu, again.refresh_token).status, 200);
  EXPECT_EQ(IamCode(Refresh(emu, again.refresh_token)), "ZORVNIM0407E");
}

TEST(TokenService, AnswerAndClaimsHaveTheExpectedShape) {
  // The fixed clock makes the absolute expiration predictable, and the lifetime of 1200 has to
  // show up in both expiry fields.
  e2e::Emulator emu({"--deterministic", "--token-lifetime", "1200"});
  const auto answer = emu.Call("POST", "/identity/token", "apikey=partner-key&grant_type=apikey", kFormHeaders);
  ASSERT_EQ(answer.status, 200);
  const auto doc = Json(answer);
  for (const char* key : {"access_token", "refresh_token", "token_type", "expires_in", "expiration", "scope"}) {
    EXPECT_TRUE(doc.contains(key)) << key;
  }
  EXPECT_EQ(doc["expires_in"], 1200);
  EXPECT_EQ(doc["expiration"], 1585648800 + 1200);  // the fixed clock plus the lifetime

  const std::string token = doc["access_token"];
  // With no dot at all, dot1 is npos and dot1 + 1 wraps to 0; the second search then finds nothing
  // either, so the one assertion on dot2 covers both failures.
  const size_t dot1 = token.find('.'), dot2 = token.find('.', dot1 + 1);
  ASSERT_NE(dot2, std::string::npos);
  EXPECT_EQ(token.find('.', dot2 + 1), std::string::npos) << "three segments";
  // The text between the dots: for aa.bbb.c the dots are at 2 and 6, so 6 - 2 - 1 = 3 characters
  // are taken from position 3.
  const std::string payload = token.substr(dot1 + 1, dot2 - dot1 - 1);
  EXPECT_EQ(payload.find_first_of("+/="), std::string::npos) << "base64url without padding";
  // If decoding fails, the text null is parsed instead, so the failure shows up in the claim
  // lookups below.
  const auto claims = nlohmann::json::parse(emulator::Base64Decode(payload).value_or("null"));
  EXPECT_EQ(claims["email"], "partner@example.com");
  EXPECT_EQ(claims["sub"], "partner@example.com");
  EXPECT_EQ(claims["sub_type"], "user");
  EXPECT_EQ(claims["iam_id"], "QVid-2000000PAR");
  EXPECT_EQ(claims["account"], (nlohmann::json{{"valid", true}, {"bss", "acct-partner"}, {"ims", "2000002"}}));
  // The claim inside the token and the field beside it must agree, as a client may go by either.
  EXPECT_EQ(claims["exp"], doc["expiration"]);
}

TEST(TokenService, TokensExpireWithTheEmulatorClock) {
  // The fixed clock, so that a slow machine cannot add its own seconds.
  e2e::Emulator emu({"--deterministic", "--token-lifetime", "60"});
  const auto token = emutest::Bearer(emu.Login("demo-key"));
  // The two steps add up: at 59 seconds the token is still good, at exactly 60 it has expired. The
  // lifetime is thus an exclusive end.
  emu.AdvanceClock(59);
  EXPECT_EQ(Api(emu, token, "GET", "/v1/locations").status, 200);
  emu.AdvanceClock(1);
  EXPECT_EQ(Api(emu, token, "GET", "/v1/locations").status, 401);
}

TEST(TokenService, RevokedRefreshTokensAreInvalid) {
  e2e::Emulator emu;
  const auto login = emu.Login("demo-key");
  // With the flag set the refresh tokens end too. The answer carries the same code as for a spent
  // one, so a client needs no separate handling.
  emu.ExpireTokens(/*refresh_too=*/true);
  EXPECT_EQ(IamCode(Refresh(emu, login.refresh_token)), "ZORVNIM0407E");
}

TEST(TokenService, RefusalsCarryTheirStatusAndErrorCode) {
  const struct {
    const char* what;
    std::string method;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    std::string code;
  } cases[] = {
      {"no client credentials", "POST", "apikey=demo-key&grant_type=apikey",
       {{"Content-Type", "application/x-www-form-urlencoded"}}, 401, "ZORVNIM0301E"},
      {"wrong client secret", "POST", "apikey=demo-key&grant_type=apikey",
       {{"Authorization", "Basic c2s6eHg="}, {"Content-Type", "application/x-www-form-urlencoded"}}, 401,
       "ZORVNIM0301E"},
      {"bearer instead of basic", "POST", "apikey=demo-key&grant_type=apikey",
       {{"Authorization", "Bearer c2s6c2s="}, {"Content-Type", "application/x-www-form-urlencoded"}}, 401,
       "ZORVNIM0301E"},
      {"no grant type", "POST", "apikey=demo-key", kFormHeaders, 400, "ZORVNIM0101E"},
      {"unknown grant type", "POST", "grant_type=password&username=a&password=b", kFormHeaders, 400, "ZORVNIM0102E"},
      {"urn api-key grant", "POST", "apikey=demo-key&grant_type=urn%3Aibm%3Aparams%3Aoauth%3Agrant-type%3Aapikey",
       kFormHeaders, 400, "ZORVNIM0102E"},
      {"unknown api key", "POST", "apikey=nobody&grant_type=apikey", kFormHeaders, 400, "ZORVNIM0415E"},
      {"missing api key", "POST", "grant_type=apikey", kFormHeaders, 400, "ZORVNIM0101E"},
      {"missing refresh token", "POST", "grant_type=refresh_token&response_type=cloud_iam", kFormHeaders, 400,
       "ZORVNIM0101E"},
      {"empty refresh token", "POST", "grant_type=refresh_token&refresh_token=&response_type=cloud_iam",
       kFormHeaders, 400, "ZORVNIM0407E"},
      {"forged refresh token", "POST", "grant_type=refresh_token&refresh_token=forged&response_type=cloud_iam",
       kFormHeaders, 400, "ZORVNIM0407E"},
      {"JSON body", "POST", R"({"grant_type":"apikey","apikey":"demo-key"})",
       {{"Authorization", "Basic c2s6c2s="}, {"Content-Type", "application/json"}}, 400, "ZORVNIM0103E"},
      {"GET", "GET", "", kFormHeaders, 405, "ZORVNIM0405E"},
  };
  e2e::Emulator emu;
  // Client credentials that are missing, wrong or of the wrong scheme give 401, while faults in
  // the form give 400. A refresh token that is absent counts as a missing field, but one that is
  // present and empty is an invalid token, with a code of its own.
  for (const auto& c : cases) {
    const auto answer = emu.Call(c.method, "/identity/token", c.body, c.headers);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(IamCode(answer), c.code) << c.what << ": " << answer.body;
    // Parsed without exceptions, so that an answer that is not JSON fails this one case and the
    // loop goes on.
    const auto doc = nlohmann::json::parse(answer.body, nullptr, false);
    EXPECT_TRUE(doc.contains("errorMessage") && doc.contains("errorDetails")) << c.what;
  }
}

TEST(TokenService, ClientCredentialsComeFromTheFlags) {
  e2e::Emulator emu({"--client-id", "ci", "--client-secret", "s3cret"});
  const std::string form = "apikey=demo-key&grant_type=apikey";
  // The default pair must stop working once the flags name another; the flags replace it and do
  // not add to it.
  EXPECT_EQ(emu.Call("POST", "/identity/token", form, kFormHeaders).status, 401);
  const auto answer = emu.Call("POST", "/identity/token", form,
                               {{"Authorization", "Basic " + emulator::Base64Encode("ci:s3cret")},
                                {"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(answer.status, 200) << answer.body;
}

TEST(GatewayServiceAuth, OnlyLiveTokensOfThisEmulatorAreAccepted) {
  e2e::Emulator emu;
  // A second process that knows the same API key. Its token is well formed and was issued to the
  // same user, so a refusal shows that the emulator accepts what it issued itself and not
  // everything of the right shape.
  e2e::Emulator other;
  const auto foreign = other.Login("demo-key");
  const auto mine = emu.Login("demo-key");
  const struct {
    const char* what;
    std::string authorization;
    std::string message;
  } cases[] = {
      {"no header", "", "The request carries no bearer token."},
      {"basic scheme", "Basic c2s6c2s=", "The Authorization header must carry a bearer token."},
      {"bare token", mine.access_token, "The Authorization header must carry a bearer token."},
      {"forged token", "Bearer eyJhbGciOiJub25lIn0.eyJlbWFpbCI6Im1lQGV4YW1wbGUuY29tIn0.x",
       "The bearer token is not valid."},
      {"token of another emulator", emutest::Bearer(foreign), "The bearer token is not valid."},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> headers;
    // An empty entry means that no header is sent at all, which differs from sending an empty one.
    // Api always adds the header, so Call is used below.
    if (!c.authorization.empty()) headers.emplace_back("Authorization", c.authorization);
    const auto answer = emu.Call("GET", "/v1/locations?version=2020-03-31", "", headers);
    EXPECT_EQ(answer.status, 401) << c.what;
    // Each refusal also names the scheme to use, as HTTP requires of a 401.
    EXPECT_EQ(answer.Header("WWW-Authenticate"), "Bearer") << c.what;
    EXPECT_EQ(Json(answer)["errors"][0]["message"], c.message) << c.what;
  }
  EXPECT_EQ(Api(emu, "bearer " + mine.access_token, "GET", "/v1/locations").status, 200)
      << "the scheme word is matched without regard to case";
}

TEST(GatewayServiceAuth, UsersAddedAtRunTimeLogInAndOwnTheirAccount) {
  e2e::Emulator emu;
  const auto user = emu.AddUser({{"apikey", "third-key"}, {"email", "third@example.com"}, {"account", "acct-third"}});
  // Neither sub_type nor iam_id was given above; the emulator fills them in.
  EXPECT_EQ(user["sub_type"], "user");
  EXPECT_FALSE(user["iam_id"].get<std::string>().empty());
  const auto token = emutest::Bearer(emu.Login("third-key"));
  const auto created = Api(emu, token, "POST", "/v1/ostrel_gateways", R"({"name":"g","location":"eu-de"})");
  ASSERT_EQ(created.status, 201);
  // The new account appears in the gateway's CRN, so ownership follows the user's account from
  // login to the created resource.
  EXPECT_NE(Json(created)["crn"].get<std::string>().find(":a/acct-third::gateway:"), std::string::npos);

  // A taken API key is refused.
  EXPECT_EQ(emu.Call("POST", "/_emulator/users", R"({"apikey":"demo-key","email":"x@y","account":"a"})").status, 400);
}

}  // namespace
