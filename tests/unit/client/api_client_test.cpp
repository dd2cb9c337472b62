/*
 * Tests the path a request takes through the API client: path and URL building, standard headers,
 * time-outs and the wording of network errors first, then whole sends. For most sends
 * ClientContext supplies the configuration from a host JSON text, FakeTransport holds queued
 * answers and keeps the requests it was given, and RecordingReader keeps the statuses that reached
 * it. A test therefore queues answers and sets the refresher before it calls the client, and looks
 * at the recorded requests afterwards. The last two tests use a loopback server instead, because
 * connection reuse and the exact header bytes only show on a real socket.
 */
#include "client/api_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/http/errors.h"
#include "client/network_errors.h"
#include "client/request_setup.h"
#include "client/transport_settings.h"
#include "sdk/authentication/errors.h"
#include "unit/client/client_fixture.h"
#include "unit/rest/fake_transport.h"

namespace {

using ox_test::ClientContext;
using ox_test::FakeTransport;
using ox_test::HeaderValues;
using ox_test::RecordingReader;

// The stored token already includes its "Bearer " prefix, and the tests expect this whole string
// as the Authorization value. The locale has an underscore so that its conversion shows: zh_Hans
// goes out as "zh-Hans" and "zh".
constexpr const char* kHost = R"({"IAMToken":"Bearer old-access","IAMRefreshToken":"old-refresh","Locale":"zh_Hans"})";

// Builder of a fixed path placeholder and query.
class Builder : public client::RequestBuilder {
 public:
  // A path without {id}, such as "/locations", comes through unchanged, so the same builder serves
  // tests with and without a parameter.
  std::string PopulatePath(const std::string& url) const override {
    return client::ReplacePathParam(url, "{id}", id);
  }
  // Returning nullptr means success. With fail set the error comes back before the query is added,
  // which lets a test stop a send during preparation.
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override {
    if (fail) return base::MakeError("builder failed");
    request.Query("version", "2020-03-31");
    return nullptr;
  }
  // The slash is deliberate: the id has to stay one path segment, so it must arrive as ab%2Fc and
  // not as two segments.
  std::string id = "ab/c";
  bool fail = false;
};

// The cleaning works on the text alone. In "//a//b/./c/../d/" doubled slashes collapse, "." drops
// out, "c/.." cancels and the final slash goes, leaving "/a/b/d". A ".." at the root has nothing
// to remove, so "/../x" is "/x", and an empty path becomes "/". Placeholders in braces must
// survive, since they are filled in later.
TEST(CleanPath, LeadingSlashAndLexicalNormalisation) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"ostrel_gateways/", "/ostrel_gateways"},
      {"//a//b/./c/../d/", "/a/b/d"},
      {"/../x", "/x"},
      {"/ostrel_gateways/{id}/connections", "/ostrel_gateways/{id}/connections"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(client::cleanPath(in), want) << in;
}

TEST(FullURL, BaseURLSchemeAndPaths) {
  ClientContext ctx(kHost);
  struct Case {
    const char* base;  // nullptr: no base URL
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"api.example/v1", "ostrel_gateways/", "https://api.example/v1/ostrel_gateways"},
      {"http://127.0.0.1:8080/v1", "/locations", "http://127.0.0.1:8080/v1/locations"},
      {"https://api.example/v1/", "x", "https://api.example/v1//x"},
      {"api.example/v1", "", "https://api.example/v1/"},
      {"api.example/v1", "https://other.example/y", "https://other.example/y"},
      {"api.example/v1", "http://other.example/y", "http://other.example/y"},
      {"api.example/v1", "HTTPS://other.example/y", "https://other.example/y"},
      {"HTTP://127.0.0.1:1/v1", "/x", "http://127.0.0.1:1/v1/x"},
      {"hTtPs://api.example/v1", "/x", "https://api.example/v1/x"},
      {"localhost:8080/v1", "/x", "https://localhost:8080/v1/x"},
      {"127.0.0.1:1", "/x", "https://127.0.0.1:1/x"},
      {"[::1]:8443/v1", "/x", "https://[::1]:8443/v1/x"},
      // Another scheme is kept, for the send to refuse.
      {"FTP://h/v1", "/x", "ftp://h/v1/x"},
      {"file:/etc/v1", "/x", "file:/etc/v1/x"},
      {nullptr, "ostrel_gateways", "ostrel_gateways"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    client::URLGetter base;
    // With no base the getter stays empty, which is the case the nullptr row tests. The lambda
    // holds its own string, so it does not depend on the table.
    if (c.base) base = [b = std::string(c.base)] { return b; };
    client::APIClient api(ctx.context(), nullptr, base);
    EXPECT_EQ(api.FullURL(c.path), c.want);
  }
}

// Both occurrences of the placeholder are replaced, and the value is escaped exactly once: "50%"
// becomes "50%25", not "50%2525". A blank becomes "%20" rather than "+", as fits a path.
TEST(ReplacePathParam, OneEscapedSegment) {
  const std::pair<const char*, const char*> cases[] = {
      {"ab/c", "https://h/v1/g/ab%2Fc/x/ab%2Fc"},
      {"a?b#c", "https://h/v1/g/a%3Fb%23c/x/a%3Fb%23c"},
      {"50%", "https://h/v1/g/50%25/x/50%25"},
      {"r006-1 x", "https://h/v1/g/r006-1%20x/x/r006-1%20x"},
  };
  for (const auto& [id, want] : cases) {
    EXPECT_EQ(client::ReplacePathParam("https://h/v1/g/{id}/x/{id}", "{id}", id), want) << id;
  }
}

// The first part covers a request with no headers of its own, where the defaults fill in; the
// second covers one that has them already, where the defaults must stay out.
TEST(MakeRequest, StandardHeadersWhereAbsent) {
  struct Case {
    const char* locale;
    std::vector<std::string> want_languages;
  };
  // The first language is the locale with its underscore turned into a hyphen, the second is the
  // part before the underscore: de_DE gives "de-DE" and "de". Without an underscore the second
  // value is empty but still present, so "x" gives "x" and "", and an empty locale gives two empty
  // values.
  const Case cases[] = {{"zh_Hans", {"zh-Hans", "zh"}}, {"de_DE", {"de-DE", "de"}}, {"", {"", ""}}, {"x", {"x", ""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    sdk::rest::Request r("GET", "https://h/x");
    auto built = client::makeRequest(r, {}, c.locale);
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(HeaderValues(*built, "Accept-Language"), c.want_languages);
    EXPECT_EQ(HeaderValues(*built, "Accept"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(HeaderValues(*built, "User-Agent"), std::vector<std::string>{"ox-cli 0.3.0 / linux "});
    EXPECT_EQ(HeaderValues(*built, "Content-Type"), std::vector<std::string>{"application/json"});
  }

  sdk::rest::Request r("GET", "https://h/x");
  // The names are set in lower case to show that the check for an existing header ignores case.
  // Each list below must hold one value, so a default added beside the caller's own would fail the
  // test.
  r.Set("accept", "text/csv").Set("user-agent", "mine").Set("content-type", "text/plain").Set("accept-language", "fr");
  // Headers passed as the second argument also give way to the request's own: X-Extra is new and
  // goes in, but "never" must not replace or join "text/csv".
  auto built = client::makeRequest(r, {{"X-Extra", {"1"}}, {"Accept", {"never"}}}, "zh_Hans");
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(HeaderValues(*built, "Accept"), std::vector<std::string>{"text/csv"});
  EXPECT_EQ(HeaderValues(*built, "User-Agent"), std::vector<std::string>{"mine"});
  EXPECT_EQ(HeaderValues(*built, "Content-Type"), std::vector<std::string>{"text/plain"});
  EXPECT_EQ(HeaderValues(*built, "Accept-Language"), std::vector<std::string>{"fr"});
  EXPECT_EQ(HeaderValues(*built, "X-Extra"), std::vector<std::string>{"1"});
}

TEST(GetTimeout, HostSettingAndEnvironmentOverride) {
  struct Case {
    const char* env;  // nullptr: unset
    int64_t want;
  };
  // The variable counts only if the whole text is an integer with at most one sign: "+7" is 7,
  // while " 5", "5s" and "+-5" leave the host's 60 in force. Zero and negative numbers are
  // accepted as they are.
  const Case cases[] = {{nullptr, 60}, {"5", 5}, {"abc", 60}, {"", 60}, {"-1", -1}, {"0", 0},
                        {"+7", 7},     {" 5", 60}, {"5s", 60}, {"+-5", 60}};
  ClientContext ctx(R"({"HTTPTimeout":60})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    ctx.env().Set("SKYLOOM_HTTP_TIMEOUT", c.env ? std::optional<std::string>(c.env) : std::nullopt);
    EXPECT_EQ(client::getTimeout(ctx.context()).count(), c.want);
  }
  // getTimeout hands back -1 unchanged, and transportOptions turns it into 0. Code that reads
  // getTimeout directly must therefore expect negative values.
  ctx.env().Set("SKYLOOM_HTTP_TIMEOUT", "-1");
  EXPECT_EQ(client::transportOptions(ctx.context()).timeout.count(), 0) << "no overall time-out";
  ctx.env().Set("SKYLOOM_HTTP_TIMEOUT", "2");
  // The variable sets only the overall limit. Connect, keep-alive and TLS handshake keep their own
  // values, so the connect limit stays at 30 seconds even though the whole request gets 2.
  const auto options = client::transportOptions(ctx.context());
  EXPECT_EQ(options.timeout, std::chrono::seconds(2));
  EXPECT_EQ(options.connect_timeout, std::chrono::seconds(30));
  EXPECT_EQ(options.keep_alive, std::chrono::seconds(30));
  EXPECT_EQ(options.tls_handshake_timeout, std::chrono::seconds(10));
  EXPECT_TRUE(options.verify_certificates);
  ClientContext insecure(R"({"SSLDisabled":true})");
  EXPECT_FALSE(client::transportOptions(insecure.context()).verify_certificates);
}

// The choice goes by the type of the error and not by its words: the plain error "dial tcp:
// refused" reads like a failed connection and still comes back unchanged.
TEST(WrapNetworkErrors, ByTheTransportErrorKind) {
  using namespace base::http;
  const std::string url = "https://127.0.0.1:8443/v1/x";
  struct Case {
    const char* name;
    base::ErrorPtr err;
    std::string want;  // empty: unchanged
  };
  // The last argument of ConnectionClosedError says whether the request had been sent. The dial
  // and lost-answer messages put their advice first and keep the original error text after a line
  // break, so the cause is not lost.
  const Case cases[] = {
      {"unknown authority", base::Make<UnknownAuthorityError>("GET", url, "self-signed", 60, 18L),
       "Received invalid SSL certificate from 127.0.0.1:8443 - unknown authority"},
      {"host mismatch", base::Make<HostnameMismatchError>("GET", url, "no alt name", 60, 0L),
       "Received invalid SSL certificate from 127.0.0.1:8443 - not valid for the requested host"},
      {"expired", base::Make<CertificateError>("GET", url, "expired", 60, 10L),
       "Received invalid SSL certificate from 127.0.0.1:8443"},
      {"dial", base::Make<DialError>("GET", url, "Connection refused", 7),
       "TIP: If you are behind a firewall and require an HTTP proxy, verify the https_proxy environment variable is "
       "correctly set. Else, check your network connection.\nGET \"https://127.0.0.1:8443/v1/x\": Connection refused"},
      {"timeout", base::Make<TimeoutError>("GET", url, "Operation timed out", 28), ""},
      {"other transport failure", base::Make<TransportError>("GET", url, "Empty reply from server", 52), ""},
      // A lost answer: only a write that went out may have been carried out.
      {"write sent, answer lost", base::Make<ConnectionClosedError>("POST", url, "Empty reply from server", 52, true),
       "The outcome is unknown: the connection closed after the request was sent and before any answer came, so the "
       "service may have carried it out. Check with the matching list or show command before trying again.\n"
       "POST \"https://127.0.0.1:8443/v1/x\": Empty reply from server"},
      {"delete sent, answer lost",
       base::Make<ConnectionClosedError>("DELETE", url, "Connection reset by peer", 56, true),
       "The outcome is unknown: the connection closed after the request was sent and before any answer came, so the "
       "service may have carried it out. Check with the matching list or show command before trying again.\n"
       "DELETE \"https://127.0.0.1:8443/v1/x\": Connection reset by peer"},
      {"write never sent", base::Make<ConnectionClosedError>("POST", url, "Send failure", 55, false), ""},
      {"read sent, answer lost", base::Make<ConnectionClosedError>("GET", url, "Empty reply from server", 52, true),
       ""},
      {"not a transport error", base::MakeError("dial tcp: refused"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = client::WrapNetworkErrors("127.0.0.1:8443", c.err);
    if (c.want.empty()) {
      // The error itself is compared here, not its text, because callers go on to test its type,
      // as the time-out check below does.
      EXPECT_EQ(got, c.err);
    } else {
      EXPECT_EQ(base::MessageOf(got), c.want);
    }
  }
  // No error in gives no error out, so a caller can wrap a result without checking it first.
  EXPECT_EQ(client::WrapNetworkErrors("h", nullptr), nullptr);
  const auto timeout = base::Make<TimeoutError>("GET", url, "Operation timed out", 28);
  EXPECT_TRUE(base::Is<base::TimeoutError>(client::WrapNetworkErrors("h", timeout)))
      << "the command layer recognises the transport's time-out";
}

class SendRequestTest : public ::testing::Test {
 protected:
  SendRequestTest() : api(ctx.context(), http, [] { return std::string("api.example/v1"); }) {}

  // The default path contains {id}, which the builder fills in, so a plain Get() also exercises
  // the escaping.
  base::Result<base::http::Response> Get(const std::string& path = "/ostrel_gateways/{id}") {
    return api.Get(path, builder, &reader);
  }

  // The order of these members matters: C++ initialises them as declared, and api is built from
  // ctx and http, so both must come before it.
  ClientContext ctx{kHost};
  // Shared with the client, so a test can still queue answers and read the recorded requests after
  // the client has been built.
  std::shared_ptr<FakeTransport> http = std::make_shared<FakeTransport>();
  client::APIClient api;
  Builder builder;
  RecordingReader reader;
};

// The endpoint's scheme in any letter case; another scheme, or a scheme-like
// prefix that is not a port, is refused before the transport sees anything.
TEST(EndpointScheme, HTTPAndHTTPSOnlyInAnyCase) {
  struct Case {
    const char* base;
    std::string sent;  // empty: refused
  };
  const Case cases[] = {
      {"HTTP://127.0.0.1:1/v1", "http://127.0.0.1:1/v1/locations?version=2020-03-31"},
      {"Https://api.example/v1", "https://api.example/v1/locations?version=2020-03-31"},
      {"api.example:8443/v1", "https://api.example:8443/v1/locations?version=2020-03-31"},
      {"ftp://api.example/v1", ""},
      {"gopher://127.0.0.1:70/v1", ""},
      {"file:///etc/passwd", ""},
      {"file:", ""},
      {"javascript:alert(1)//", ""},
      {"localhost:http/v1", ""},
      {"httpx://api.example/v1", ""},
  };
  ClientContext ctx(kHost);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    auto http = std::make_shared<FakeTransport>();
    // An answer is queued for the refused endpoints too. The empty request list below then proves
    // that the refusal came before the send, and not that the transport had nothing to give.
    http->Answer(200, "{}");
    client::APIClient api(ctx.context(), http, [b = std::string(c.base)] { return b; });
    Builder builder;
    RecordingReader reader;
    auto res = api.Get("/locations", builder, &reader);
    if (c.sent.empty()) {
      ASSERT_FALSE(res.ok());
      EXPECT_NE(base::MessageOf(res.error()).find("only http and https are allowed"), std::string::npos)
          << base::MessageOf(res.error());
      EXPECT_TRUE(http->requests.empty());
    } else {
      ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
      ASSERT_EQ(http->requests.size(), 1u);
      EXPECT_EQ(http->requests[0].url, c.sent);
    }
  }
}

// The plain case, with no renewal: the URL joins the scheme-less base, the escaped id and the
// builder's query, and the stored token goes out as it is.
TEST_F(SendRequestTest, SendsWithTheStoredTokenAndStandardHeaders) {
  http->Answer(200, "{}");
  auto res = Get();
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  ASSERT_EQ(http->requests.size(), 1u);
  const auto& sent = http->requests[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.url, "https://api.example/v1/ostrel_gateways/ab%2Fc?version=2020-03-31");
  EXPECT_EQ(HeaderValues(sent, "Authorization"), std::vector<std::string>{"Bearer old-access"});
  EXPECT_EQ(HeaderValues(sent, "Accept-Language"), (std::vector<std::string>{"zh-Hans", "zh"}));
  EXPECT_EQ(reader.statuses, std::vector<int>{200});
  EXPECT_EQ(ctx.refreshes, 0);
}

// The first 401 is handled inside the client: it calls the refresher, then repeats the request to
// the same URL with the token the refresher returned.
TEST_F(SendRequestTest, RenewsOnceOn401AndRetriesWithTheNewToken) {
  http->Answer(401, R"({"errors":[]})").Answer(200, "{}");
  ctx.refresh = [](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return std::string("Bearer new"); };
  auto res = Get();
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  ASSERT_EQ(http->requests.size(), 2u);
  EXPECT_EQ(HeaderValues(http->requests[1], "Authorization"), std::vector<std::string>{"Bearer new"});
  EXPECT_EQ(http->requests[1].url, http->requests[0].url);
  EXPECT_EQ(reader.statuses, std::vector<int>{200}) << "the refused answer is not read";
  EXPECT_EQ(ctx.refreshes, 1);
}

// One queued answer serves both sends here, so the retry gets a 401 as well. That one must not
// start another renewal, or a token the service keeps refusing would loop; it goes to the reader,
// whose error becomes the result.
TEST_F(SendRequestTest, SecondUnauthorizedGoesToTheReader) {
  http->Answer(401);
  reader.fail_on = {401};
  ctx.refresh = [](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return std::string("Bearer new"); };
  auto res = Get();
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error()->Message(), "reader: status 401");
  EXPECT_EQ(http->requests.size(), 2u);
  EXPECT_EQ(ctx.refreshes, 1);
  EXPECT_EQ(reader.statuses, std::vector<int>{401});
}

// An InvalidTokenError from the refresher means the user has to log in again, while another
// failure is reported with its cause and the advice to try later. In both cases there is no retry
// and the 401 does not reach the reader.
TEST_F(SendRequestTest, RenewalFailures) {
  struct Case {
    const char* name;
    base::ErrorPtr refresh_error;
    std::string want;
  };
  const Case cases[] = {
      {"refresh token refused", base::Make<sdk::authentication::InvalidTokenError>("expired"),
       "\nYour login state has expired. Use 'skyloom' to relogin and try again.\n"},
      {"token service down", base::MakeError("Remote server error"),
       "\nAuthentication failed. Unable to refresh auth token: Remote server error. Try again later.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so what the previous one recorded has to go first; otherwise
    // the second case would count two requests instead of one.
    http->answers.clear();
    http->requests.clear();
    reader.statuses.clear();
    http->Answer(401);
    ctx.refresh = [&c](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return c.refresh_error; };
    auto res = Get();
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error()->Message(), c.want);
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_TRUE(reader.statuses.empty());
  }
}

// The first send reaches the service and the second cannot connect, which shows that network
// errors are wrapped on the retry too. The error keeps a type of its own, so callers need not
// match its text.
TEST_F(SendRequestTest, RetryThatCannotConnectGivesTheTip) {
  http->Answer(401).Fail(base::Make<base::http::DialError>("GET", "https://api.example/v1/x", "refused", 7));
  ctx.refresh = [](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return std::string("Bearer new"); };
  auto res = Get();
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(base::Is<client::DialTipError>(res.error()));
  EXPECT_THAT(res.error()->Message(), ::testing::StartsWith("TIP: If you are behind a firewall"));
}

// Three ways to stop before the transport: an empty stored token, a hook that returns an error and
// a builder that fails. All three use the same http object, so the one check at the end covers
// them together.
TEST_F(SendRequestTest, NothingIsSentWithoutTokenOrWhenPreparationFails) {
  ClientContext logged_out(R"({"IAMToken":""})");
  client::APIClient out(logged_out.context(), http, [] { return std::string("api.example/v1"); });
  auto res = out.Get("/x", builder, &reader);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error()->Message(), "\nYour login state has expired. Use 'skyloom' to relogin and try again.\n");

  api.Before = [](sdk::rest::Request&) { return base::MakeError("hook said no"); };
  res = Get();
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error()->Message(), "hook said no");
  // The hook is removed so that the builder is the only thing left that can fail.
  api.Before = nullptr;

  builder.fail = true;
  res = Get();
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error()->Message(), "builder failed");
  EXPECT_TRUE(http->requests.empty());
}

// Fixes the order of preparation: the Authorization header is already set when the hook runs, and
// what the hook adds still goes out. If the token were set later, at() would throw and the test
// would fail.
TEST_F(SendRequestTest, BeforeHookSeesTheTokenAndCanAddHeaders) {
  http->Answer(200);
  std::string seen;
  api.Before = [&seen](sdk::rest::Request& r) -> base::ErrorPtr {
    seen = r.header().at("Authorization").at(0);
    r.Set("X-Trace-Id", "t1");
    return nullptr;
  };
  ASSERT_TRUE(Get().ok());
  EXPECT_EQ(seen, "Bearer old-access");
  EXPECT_EQ(HeaderValues(http->requests[0], "X-Trace-Id"), std::vector<std::string>{"t1"});
}

TEST_F(SendRequestTest, MethodsAndJSONBodyEncodedAgainForTheRetry) {
  class JSONBuilder : public client::RequestBuilder {
   public:
    std::string PopulatePath(const std::string& url) const override { return url; }
    base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override {
      // The body is given as a function, not as text, so it can be produced afresh for each send.
      // It captures this, so the builder has to outlive the call.
      request.Body(sdk::rest::JSONBody{[this]() -> base::Result<std::string> {
        ++encodes;
        return std::string(R"({"name":"gw"})");
      }});
      return nullptr;
    }
    // Mutable because PopulateRequest is const. The count reaches 2 below: once for the send that
    // got the 401 and once for the retry.
    mutable int encodes = 0;
  } json;
  http->Answer(401).Answer(201);
  ctx.refresh = [](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return std::string("Bearer new"); };
  ASSERT_TRUE(api.Post("/ostrel_gateways", json, &reader).ok());
  EXPECT_EQ(json.encodes, 2);
  EXPECT_EQ(http->requests[1].body, R"({"name":"gw"})");
  // The table works because Put, Patch and Delete have the same signature as Get. These calls pass
  // a null reader, which the client accepts when the caller does not need the response.
  const std::pair<decltype(&client::APIClient::Get), const char*> methods[] = {
      {&client::APIClient::Put, "PUT"}, {&client::APIClient::Patch, "PATCH"}, {&client::APIClient::Delete, "DELETE"}};
  for (const auto& [call, name] : methods) {
    ASSERT_TRUE((api.*call)("/x", json, nullptr).ok());
    EXPECT_EQ(http->requests.back().method, name);
  }
}

}  // namespace

#include "http/loopback_server.h"

namespace {

// Without an HTTP client of its own, the API client makes one transport at
// its first send and keeps it: a listing's pages and the retry after a
// renewal go over the same connection.
TEST(APIClientTransport, OneConnectionForAllSendsOfAClient) {
  // The server decides by token alone: the stored one gets a 401, any other a 200. Each page
  // therefore needs a refused request and a retry.
  httptest::LoopbackServer server([](const httptest::ReceivedRequest& r) {
    const bool old = base::http::FindHeader(r.headers, "Authorization") == std::string("Bearer old-access");
    return httptest::RawResponse(old ? 401 : 200, old ? "Unauthorized" : "OK", {}, "{}");
  });
  ClientContext ctx(kHost);
  // Proxy settings from the environment of the test run are cleared, because a proxy would come
  // between the client and the loopback server. The same is done in the test below.
  ctx.env().Set("http_proxy", std::nullopt);
  ctx.env().Set("all_proxy", std::nullopt);
  ctx.env().Set("ALL_PROXY", std::nullopt);
  ctx.refresh = [](sdk::core_config::ReadWriter&) -> base::Result<std::string> { return std::string("Bearer new"); };
  client::APIClient api(ctx.context(), nullptr, [&server] { return server.BaseURL() + "/v1"; });
  Builder builder;
  RecordingReader reader;
  for (int page = 0; page < 3; ++page) {
    auto res = api.Get("/ostrel_gateways/{id}", builder, &reader);
    ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  }
  EXPECT_EQ(ctx.refreshes, 3) << "the stub refresher stores nothing, so every send renews";
  const auto requests = server.requests();
  // Three pages with two requests each make 6, and all of them must carry connection number 1. A
  // transport made anew for a page or a retry would show up as a higher number.
  ASSERT_EQ(requests.size(), 6u);
  for (const auto& r : requests) EXPECT_EQ(r.connection, 1) << r.target;
  EXPECT_EQ(requests[0].target, "/v1/ostrel_gateways/ab%2Fc?version=2020-03-31");
  EXPECT_EQ(reader.statuses, (std::vector<int>{200, 200, 200}));
}

}  // namespace

namespace {

// The standard headers byte for byte as they leave the process: the blank
// at the end of the User-Agent, and two Accept-Language fields, empty ones
// for an empty locale.
TEST(APIClientTransport, StandardHeadersOnTheWire) {
  httptest::LoopbackServer server(
      [](const httptest::ReceivedRequest&) { return httptest::RawResponse(200, "OK", {}, "{}"); });
  // Each expected text runs from one line break to the next and holds both fields, so it checks
  // their order and that nothing stands between them. An empty value leaves no blank after the
  // colon.
  for (const auto& [locale, want] : std::vector<std::pair<std::string, std::string>>{
           {"zh_Hans", "\r\nAccept-Language: zh-Hans\r\nAccept-Language: zh\r\n"},
           {"", "\r\nAccept-Language:\r\nAccept-Language:\r\n"}}) {
    SCOPED_TRACE(locale);
    // The locale is pasted into the JSON without escaping, so a new case must not contain quotes
    // or backslashes.
    ClientContext ctx(R"({"IAMToken":"Bearer t","Locale":")" + locale + R"("})");
    ctx.env().Set("http_proxy", std::nullopt);
    ctx.env().Set("all_proxy", std::nullopt);
    ctx.env().Set("ALL_PROXY", std::nullopt);
    client::APIClient api(ctx.context(), nullptr, [&server] { return server.BaseURL() + "/v1"; });
    Builder builder;
    ASSERT_TRUE(api.Get("/x", builder, nullptr).ok());
    // The server is shared by both locales and keeps earlier requests, so the last one is the one
    // just sent.
    const std::string head = server.requests().back().head;
    EXPECT_NE(head.find("\r\nUser-Agent: ox-cli 0.3.0 / linux \r\n"), std::string::npos) << head;
    EXPECT_NE(head.find(want), std::string::npos) << head;
  }
}

}  // namespace
