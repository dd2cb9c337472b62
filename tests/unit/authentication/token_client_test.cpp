/*
 * Drives the IAM and UAA clients against a FakeTransport and checks both directions: how a token
 * request becomes URL, headers and form body, and how an answer becomes a token or a typed error.
 * A test queues an answer or a failure on the transport, calls the client, then reads back what
 * was sent from the transport's requests list. Queued answers stay in place after a call, so a
 * test clears them before queueing a different one. The requests list is not reset with them, so
 * later calls are found at higher indexes.
 */
#include <gtest/gtest.h>

#include "sdk/authentication/errors.h"
#include "sdk/authentication/iam/client.h"
#include "sdk/authentication/uaa/client.h"
#include "unit/configuration/test_support.h"
#include "unit/rest/fake_transport.h"

namespace {

namespace auth = sdk::authentication;
using ox_test::FakeTransport;
using ox_test::HeaderValues;

TEST(TokenRequest, FormValues) {
  // The options run in order on the request being built, so they can both add free parameters and
  // set the response types.
  auth::TokenRequest r = auth::RefreshTokenRequest(
      "R1", {[](auth::TokenRequest& t) { t.SetTokenParam("extra", "x"); },
             [](auth::TokenRequest& t) { t.SetResponseType({"cloud_iam", "uaa"}); }});
  EXPECT_EQ(r.GrantType(), "refresh_token");
  base::url::Values form;
  r.SetValue(form);
  // The expected text has its keys in alphabetical order, not in the order they were set: extra
  // comes first although it was added after grant_type. The two response types share one value,
  // and the comma joining them is escaped as %2C.
  EXPECT_EQ(base::url::Encode(form), "extra=x&grant_type=refresh_token&refresh_token=R1&response_type=cloud_iam%2Cuaa");

  // Without response types the key is still sent, with an empty value, rather than left out.
  auth::TokenRequest plain("password");
  base::url::Values empty_types;
  plain.SetValue(empty_types);
  EXPECT_EQ(base::url::Encode(empty_types), "grant_type=password&response_type=");
}

TEST(TokenRequest, BasicAuthorization) {
  // The colon is kept even when the secret is empty: the encoded text is "cf:", giving Y2Y6. With
  // "sk" twice it is "sk:sk", five bytes, hence the single padding sign.
  EXPECT_EQ(auth::BasicAuthorization("cf", ""), "Basic Y2Y6");
  EXPECT_EQ(auth::BasicAuthorization("sk", "sk"), "Basic c2s6c2s=");
}

// googletest builds a new fixture for each test, so request indexes start again at 0 in each one.
// Within a test they keep counting across clients, because each client made here uses the same
// http.
class IAMClientTest : public ::testing::Test {
 protected:
  // The default argument calls the member function Config, which works only because that function
  // is static: a default argument has no object to call it on.
  std::unique_ptr<auth::iam::Interface> Client(auth::iam::Config config = Config()) {
    return auth::iam::NewClient(std::move(config), sdk::rest::Client(http));
  }
  // Sets no TokenEndpoint and no UAA client, so tests using it unchanged also check what the
  // client falls back to for those.
  static auth::iam::Config Config() {
    auth::iam::Config c;
    c.IAMEndpoint = "https://iam.example";
    c.ClientID = "sk";
    c.ClientSecret = "sk";
    return c;
  }
  // Owned by the fixture because the tests call through a temporary Client(), which is gone at the
  // end of the statement, and read the recorded requests only afterwards.
  std::shared_ptr<FakeTransport> http = std::make_shared<FakeTransport>();
};

TEST_F(IAMClientTest, RefreshRequestAndAnswer) {
  http->Answer(200, R"({"access_token":"A","refresh_token":"R2","token_type":"Bearer","expiration":1585648800,
                        "scope":"ibm openid","ims_user_id":42,"expires_in":3600})");
  auto token = Client()->GetToken(auth::iam::RefreshTokenRequest("R1"));
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(token->AccessToken, "A");
  EXPECT_EQ(token->RefreshToken, "R2");
  EXPECT_EQ(token->TokenType, "Bearer");
  // The expiry equals the absolute expiration of the answer; the relative expires_in of 3600 in
  // the same answer does not shift it.
  EXPECT_EQ(token->Expiry.Unix(), 1585648800);
  EXPECT_EQ(token->IMSUserID, 42);

  const auto& sent = http->requests.at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url, "https://iam.example/identity/token");
  // The test sets no response type, so cloud_iam has to come from the IAM side. Compare the bare
  // auth::TokenRequest in EndpointAndPhoneFactor, which sends an empty one.
  EXPECT_EQ(sent.body, "grant_type=refresh_token&refresh_token=R1&response_type=cloud_iam");
  EXPECT_EQ(HeaderValues(sent, "Authorization"), std::vector<std::string>{"Basic c2s6c2s="});
  EXPECT_EQ(HeaderValues(sent, "Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
  EXPECT_EQ(HeaderValues(sent, "Accept"), std::vector<std::string>{"application/json"});
}

TEST_F(IAMClientTest, UAAResponseTypeAddsTheUAAClient) {
  http->Answer(200, R"({"access_token":"A"})");
  auto request = auth::iam::RefreshTokenRequest("R1");
  request.SetResponseType({"cloud_iam", "uaa"});
  auto config = Config();
  // A TokenEndpoint set in the config is used as the complete URL; nothing from IAMEndpoint is
  // joined to it.
  config.TokenEndpoint = "https://iam.example/custom";
  ASSERT_TRUE(Client(config)->GetToken(request).ok());
  EXPECT_EQ(http->requests.at(0).url, "https://iam.example/custom");
  // Asking for uaa is what adds the two uaa_ fields. The config names no UAA client, so the id
  // falls back to cf, and the empty secret is still sent as a key without a value.
  EXPECT_EQ(http->requests.at(0).body,
            "grant_type=refresh_token&refresh_token=R1&response_type=cloud_iam%2Cuaa&uaa_client_id=cf&"
            "uaa_client_secret=");
}

TEST_F(IAMClientTest, ErrorMapping) {
  // want_kind has to be one of the labels produced by the type checks in the loop below.
  struct Case {
    const char* name;
    int status;
    const char* body;
    std::string want_kind;
    std::string want_text;
  };
  // A string errorCode in the body decides the kind of error, and the status only appears in the
  // text. Non-empty errorDetails replace errorMessage, while empty ones do not. If the body is not
  // JSON, has no errorCode, or has one of another type such as the number 7, the result is a plain
  // response error carrying the body unchanged.
  const Case cases[] = {
      {"invalid token, message only", 400, R"({"errorCode":"ZORVNIM0407E","errorMessage":"M","errorDetails":""})",
       "invalid token", "Invalid token: M"},
      {"invalid token, details win", 400, R"({"errorCode":"ZORVNIM0407E","errorMessage":"M","errorDetails":"D"})",
       "invalid token", "Invalid token: D"},
      {"external authentication", 400,
       R"({"errorCode":"ZORVNIM0400E","errorMessage":"M","requirements":{"code":"BXNIM0513E","error":"2FA needed"}})",
       "external", "External authentication failed. Error code: BXNIM0513E, message: 2FA needed"},
      {"other code", 401, R"({"errorCode":"ZORVNIM0301E","errorMessage":"bad client"})", "server",
       "Remote server error. Status code: 401, error code: ZORVNIM0301E, message: bad client"},
      {"no error code", 500, R"({"errorMessage":"x"})", "response",
       R"(Error response from server. Status code: 500; message: {"errorMessage":"x"})"},
      {"not JSON", 502, "<html>bad gateway</html>", "response",
       "Error response from server. Status code: 502; message: <html>bad gateway</html>"},
      {"code of the wrong type", 400, R"({"errorCode":7})", "response",
       R"(Error response from server. Status code: 400; message: {"errorCode":7})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the answer of the previous case, which would otherwise still be queued ahead of this
    // one.
    http->answers.clear();
    http->Answer(c.status, c.body);
    auto token = Client()->GetToken(auth::iam::RefreshTokenRequest("R1"));
    ASSERT_FALSE(token.ok());
    const auto& err = token.error();
    // Turns the dynamic type into a label, so that a mismatch prints both kinds by name. The first
    // matching check wins, and an unexpected type shows up as "other".
    const std::string kind = base::Is<auth::InvalidTokenError>(err)             ? "invalid token"
                             : base::Is<auth::ExternalAuthenticationError>(err) ? "external"
                             : base::Is<auth::ServerError>(err)                 ? "server"
                             : base::Is<sdk::rest::ErrorResponse>(err)          ? "response"
                                                                                : "other";
    EXPECT_EQ(kind, c.want_kind);
    EXPECT_EQ(err->Message(), c.want_text);
  }
}

TEST_F(IAMClientTest, UndecodableSuccessAndTransportFailure) {
  // The half second makes the expiration undecodable, which fails the whole call: despite status
  // 200 and a usable access_token, no partial token is returned.
  http->Answer(200, R"({"access_token":"A","expiration":1585648800.5})");
  auto token = Client()->GetToken(auth::iam::RefreshTokenRequest("R1"));
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error()->Message(), "time value is not a whole number of seconds within range");

  const auto failure = base::MakeError("connection refused");
  http->answers.clear();
  http->Fail(failure);
  token = Client()->GetToken(auth::iam::RefreshTokenRequest("R1"));
  ASSERT_FALSE(token.ok());
  // Compares the errors themselves, not their messages, so the client has to pass the transport's
  // error through without wrapping it.
  EXPECT_EQ(token.error(), failure);
}

TEST_F(IAMClientTest, EndpointAndPhoneFactor) {
  http->Answer(200, R"({"authorization_endpoint":"a","token_endpoint":"t","passcode_endpoint":"p"})");
  auto endpoint = Client()->GetEndpoint();
  ASSERT_TRUE(endpoint.ok()) << base::MessageOf(endpoint.error());
  EXPECT_EQ(endpoint->TokenEndpoint, "t");
  EXPECT_EQ(endpoint->PasscodeEndpoint, "p");
  EXPECT_EQ(http->requests.at(0).method, "GET");
  EXPECT_EQ(http->requests.at(0).url, "https://iam.example/identity/.well-known/openid-configuration");

  http->answers.clear();
  http->Answer(200, R"({"authenticationToken":"tok-1"})");
  auth::TokenRequest request("urn:ims:2fa");
  request.SetTokenParam("ims_token", "x");
  auto started = Client()->InitiateIMSPhoneFactor(request);
  ASSERT_TRUE(started.ok()) << base::MessageOf(started.error());
  EXPECT_EQ(*started, "tok-1");
  // Index 1, because the request made by GetEndpoint is still recorded at index 0.
  EXPECT_EQ(http->requests.at(1).url, "https://iam.example/identity/initiate_ims_2fa");
  EXPECT_EQ(http->requests.at(1).body, "grant_type=urn%3Aims%3A2fa&ims_token=x&response_type=");
  EXPECT_EQ(HeaderValues(http->requests.at(1), "Authorization"), std::vector<std::string>{"Basic c2s6c2s="});
}

TEST(IAMSettings, ClientCredentialsFromTheEnvironment) {
  ox_test::ScopedEnv env;
  // One variable gets no value and the other an empty one; both must lead to the fallback sk.
  env.Set("SKYLOOM_IAM_CLIENT_ID", std::nullopt);
  env.Set("SKYLOOM_IAM_CLIENT_SECRET", "");
  auto config = auth::iam::DefaultConfig("https://iam.example/");
  EXPECT_EQ(config.ClientID, "sk");
  EXPECT_EQ(config.ClientSecret, "sk");
  EXPECT_EQ(config.TokenEndpoint, "https://iam.example//identity/token") << "plain concatenation";
  EXPECT_EQ(config.UAAClientID, "cf");
  env.Set("SKYLOOM_IAM_CLIENT_ID", "ox");
  env.Set("SKYLOOM_IAM_CLIENT_SECRET", "s3");
  // The environment is read while DefaultConfig runs, so changed variables take effect only
  // through a new call.
  config = auth::iam::DefaultConfig("https://iam.example");
  EXPECT_EQ(config.ClientID, "ox");
  EXPECT_EQ(config.ClientSecret, "s3");
}

TEST(UAAClient, RequestsAndErrorMapping) {
  auto http = std::make_shared<FakeTransport>();
  auto client = sdk::authentication::uaa::NewClient({"https://uaa.example", "cf", ""}, sdk::rest::Client(http));
  // This single answer serves both GetToken and the ConnectToIAM call further down, which queues
  // nothing of its own.
  http->Answer(200, R"({"access_token":"A","refresh_token":"R","token_type":"bearer","expires_in":599})");
  auto token = client->GetToken(auth::uaa::RefreshTokenRequest("R0"));
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(token->ExpiresIn, 599);
  EXPECT_EQ(http->requests.at(0).url, "https://uaa.example/oauth/token");
  EXPECT_EQ(http->requests.at(0).body, "grant_type=refresh_token&refresh_token=R0&response_type=uaa&scope=");
  EXPECT_EQ(HeaderValues(http->requests.at(0), "Authorization"), std::vector<std::string>{"Basic Y2Y6"});

  ASSERT_TRUE(client->ConnectToIAM("iam-access").ok());
  EXPECT_EQ(http->requests.at(1).body, "grant_type=iam_token&iam_token=iam-access&response_type=uaa&scope=");

  http->answers.clear();
  http->Answer(204);
  // Success is a null error, and a 204 without a body counts as success. The argument becomes the
  // Authorization header as it stands, scheme included, in place of the Basic client credentials
  // used for GetToken.
  EXPECT_EQ(client->DisconnectIAM("bearer U"), nullptr);
  EXPECT_EQ(http->requests.at(2).url, "https://uaa.example/oauth/token/disconnect");
  EXPECT_EQ(HeaderValues(http->requests.at(2), "Authorization"), std::vector<std::string>{"bearer U"});
  EXPECT_EQ(http->requests.at(2).body, "");

  struct Case {
    const char* body;
    std::string want;
  };
  // The status is 401 throughout, so only the error code in the body selects the message. An empty
  // code counts as none and falls back to the raw body.
  const Case cases[] = {
      {R"({"error":"invalid-token","error_description":"gone"})", "Invalid token: gone"},
      {R"({"error":"invalid_grant","error_description":"spent"})", "Invalid grant type: spent"},
      {R"({"error":"unauthorized","error_description":"no"})",
       "Remote server error. Status code: 401, error code: unauthorized, message: no"},
      {R"({"error":""})", R"(Error response from server. Status code: 401; message: {"error":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    http->answers.clear();
    http->Answer(401, c.body);
    // One queued answer feeds both calls, which shows that fetching a token and disconnecting map
    // errors in the same way.
    EXPECT_EQ(base::MessageOf(client->GetToken(auth::uaa::RefreshTokenRequest("R0")).error()), c.want);
    EXPECT_EQ(base::MessageOf(client->DisconnectIAM("bearer U")), c.want);
  }
}

}  // namespace
