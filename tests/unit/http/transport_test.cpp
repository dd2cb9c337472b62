// The transport against real servers on loopback: what the server receives,
// what the caller gets back, the failure kinds, connection reuse.
#include "base/http/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/http/errors.h"
#include "http/http_test_env.h"
#include "http/loopback_server.h"

namespace base::http {
namespace {

using httptest::LoopbackServer;
using httptest::RawResponse;
using httptest::ReceivedRequest;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string OkAnswer(const ReceivedRequest&) { return RawResponse(200, "OK", {}, "ok"); }

class TransportTest : public ::testing::Test {
 protected:
  httptest::NoProxyEnv env_;
};

// --- what goes over the wire -----------------------------------------------

struct WireCase {
  std::string name;
  Request request;  // url is a path, the server's base URL goes in front
  std::string expected_content_length;  // "" = no Content-Length field
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class RequestOnTheWire : public TransportTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(RequestOnTheWire, ServerSeesExactlyWhatTheCallerSent) {
  LoopbackServer server(OkAnswer);
  Request req = GetParam().request;
  const std::string path = req.url;
  req.url = server.BaseURL() + path;
  Transport transport;
  auto res = transport.RoundTrip(req);
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->status_code, 200);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  const ReceivedRequest& r = seen[0];
  EXPECT_EQ(r.method, req.method);
  EXPECT_EQ(r.target, path);
  EXPECT_EQ(r.head.substr(0, r.head.find("\r\n")), req.method + " " + path + " HTTP/1.1");
  EXPECT_EQ(r.body, req.body);

  // Host first; then the caller's fields, untouched and in order; then
  // nothing but Content-Length where a body goes along.
  ASSERT_FALSE(r.headers.empty());
  EXPECT_EQ(r.headers[0], (Header{"Host", "127.0.0.1:" + std::to_string(server.port())}));
  Headers rest(r.headers.begin() + 1, r.headers.end());
  Headers expected = req.headers;
  if (!GetParam().expected_content_length.empty()) {
    expected.push_back({"Content-Length", GetParam().expected_content_length});
  }
  EXPECT_EQ(rest, expected) << r.head;
}

const std::string kBigBody(2 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestOnTheWire,
    ::testing::Values(
        WireCase{"GetWithCallerHeaders",
                 {"GET", "/v1/ostrel_gateways?start=a%2Fb&limit=5",
                  {{"accept", "application/json"}, {"User-Agent", "ox-cli 0.3.0 / linux "},
                   {"Accept-Language", "de-DE"}, {"Accept-Language", "de"}, {"X-Empty", ""}},
                  ""},
                 ""},
        WireCase{"GetWithoutHeadersGetsNoDefaults", {"GET", "/", {}, ""}, ""},
        WireCase{"PostJsonKeepsContentType",
                 {"POST", "/v1/ostrel_gateways", {{"Content-Type", "application/json"}}, R"({"name":"gw"})"},
                 "13"},
        WireCase{"PostWithoutContentTypeGetsNone", {"POST", "/form", {}, "a=1&b=2"}, "7"},
        WireCase{"PostEmptyBodySaysZero", {"POST", "/x", {{"Content-Type", "application/json"}}, ""}, "0"},
        WireCase{"PatchWithBody", {"PATCH", "/v1/ostrel_gateways/1", {}, "{}"}, "2"},
        WireCase{"PutWithBody", {"PUT", "/v1/x", {}, "{}"}, "2"},
        WireCase{"DeleteWithoutBody", {"DELETE", "/v1/ostrel_gateways/1", {}, ""}, ""},
        WireCase{"DotSegmentsGoOutAsGiven", {"GET", "/a/./b/../c", {}, ""}, ""},
        WireCase{"LargeBodyWithoutExpect", {"POST", "/big", {}, kBigBody}, std::to_string(kBigBody.size())}),
    [](const auto& info) { return info.param.name; });

// --- what comes back ------------------------------------------------------

TEST_F(TransportTest, ResponseComesBackByteForByte) {
  std::string body = "binary\0\xff\xfe\r\n\r\nend";
  body += std::string(1, '\0') + std::string(70000, 'z');  // longer than one read
  const Headers headers = {{"content-type", "application/octet-stream"},
                           {"Set-Cookie", "a=1"},
                           {"X-Order", "2"},
                           {"Set-Cookie", "b=2"},
                           {"Content-Encoding", "gzip"}};
  LoopbackServer server([&](const ReceivedRequest&) { return RawResponse(203, "Not Quite Mine", headers, body); });
  Transport transport;
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/data", {}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->status_code, 203);
  EXPECT_EQ(res->reason, "Not Quite Mine");
  Headers expected = headers;
  expected.push_back({"Content-Length", std::to_string(body.size())});
  EXPECT_EQ(res->headers, expected);
  // Marked gzip, but never decoded: the caller gets the bytes that came.
  EXPECT_EQ(res->body, body);
  EXPECT_EQ(res->url, server.BaseURL() + "/data");
}

struct RawAnswerCase {
  std::string name;
  std::string raw;  // the whole answer
  int status;
  std::string reason;
  Headers headers;
  std::string body;
};

void PrintTo(const RawAnswerCase& c, std::ostream* os) { *os << c.name; }

class RawAnswer : public TransportTest, public ::testing::WithParamInterface<RawAnswerCase> {};

TEST_P(RawAnswer, IsReadAsHTTP11) {
  const auto& c = GetParam();
  LoopbackServer server([&](const ReceivedRequest&) { return c.raw; });
  Transport transport;
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->status_code, c.status);
  EXPECT_EQ(res->reason, c.reason);
  EXPECT_EQ(res->headers, c.headers);
  EXPECT_EQ(res->body, c.body);
  EXPECT_EQ(server.requests().size(), 1u);  // nothing followed, nothing retried
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RawAnswer,
    ::testing::Values(
        RawAnswerCase{"StatusWithoutReason", "HTTP/1.1 204\r\n\r\n", 204, "", {}, ""},
        RawAnswerCase{"ChunkedBodyIsJoined",
                      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
                      200,
                      "OK",
                      {{"Transfer-Encoding", "chunked"}},
                      "abcde"},
        RawAnswerCase{"InterimContinueIsDropped",
                      "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}",
                      201,
                      "Created",
                      {{"Content-Length", "2"}},
                      "{}"},
        RawAnswerCase{"RedirectIsNotFollowed",
                      "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n",
                      302,
                      "Found",
                      {{"Location", "/elsewhere"}, {"Content-Length", "0"}},
                      ""},
        RawAnswerCase{"FoldedFieldIsJoined",
                      "HTTP/1.1 200 OK\r\nX-Folded: one\r\n  two\r\nContent-Length: 0\r\n\r\n",
                      200,
                      "OK",
                      {{"X-Folded", "one two"}, {"Content-Length", "0"}},
                      ""},
        RawAnswerCase{"ErrorStatusIsAResponse",
                      "HTTP/1.1 401 Unauthorized\r\nContent-Length: 7\r\n\r\ndenied!",
                      401,
                      "Unauthorized",
                      {{"Content-Length", "7"}},
                      "denied!"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TransportTest, HeadRequestDoesNotWaitForABody) {
  LoopbackServer server(
      [](const ReceivedRequest&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"); });
  Transport transport({.timeout = seconds(5)});
  auto res = transport.RoundTrip({"HEAD", server.BaseURL() + "/", {}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->status_code, 200);
  EXPECT_EQ(res->body, "");
}

// --- limits ----------------------------------------------------------------

TEST_F(TransportTest, OversizedResponseIsRefusedWithAClearError) {
  const std::string big(5000, 'b');
  struct Case {
    std::string name;
    std::string raw;
  };
  const std::vector<Case> cases = {
      {"announced", RawResponse(200, "OK", {}, big)},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + big + "\r\n0\r\n\r\n"},
      {"header flood", "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const ReceivedRequest&) { return c.raw; });
    Transport transport({.max_response_bytes = 1000});
    auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
    ASSERT_FALSE(res.ok());
    EXPECT_TRUE(Is<ResponseTooLargeError>(res.error())) << MessageOf(res.error());
    // Within the limit the same answer is fine.
    Transport roomy({.max_response_bytes = 100000});
    auto ok = roomy.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
    EXPECT_TRUE(ok.ok()) << MessageOf(ok.error());
  }
}

// --- failures --------------------------------------------------------------

TEST_F(TransportTest, ClosedPortIsADialError) {
  const std::string url = "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/v1/x";
  Transport transport;
  auto res = transport.RoundTrip({"GET", url, {}, ""});
  ASSERT_FALSE(res.ok());
  const auto* dial = As<DialError>(res.error());
  ASSERT_NE(dial, nullptr) << MessageOf(res.error());
  EXPECT_EQ(dial->url(), url);
  EXPECT_EQ(dial->Message(), "GET \"" + url + "\": " + dial->detail());
  EXPECT_FALSE(dial->detail().empty());
}

TEST_F(TransportTest, ConnectionClosedBeforeAnyAnswerIsItsOwnKindButNotOnceTheAnswerBegan) {
  struct Case {
    const char* what;
    std::string answer;  // sent before the server closes the connection
    std::string kind;
  };
  const Case cases[] = {
      {"nothing at all", "", "closed"},
      {"the header and part of the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&](const ReceivedRequest&) { return c.answer; });
    Transport transport;
    // Connection: close makes the server close once it has sent the answer.
    auto res = transport.RoundTrip({"GET", server.BaseURL() + "/v1/x", {{"Connection", "close"}}, ""});
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(httptest::KindOf(res.error()), c.kind) << MessageOf(res.error());
    EXPECT_EQ(MessageOf(res.error()).rfind("GET \"" + server.BaseURL() + "/v1/x\": ", 0), 0u);
  }
}

TEST_F(TransportTest, SilentServerEndsWithTimeoutAfterTheOverallLimit) {
  LoopbackServer server(nullptr, LoopbackServer::Mode::kSilent);
  // The connection stands at once, so the shorter connect limit has no say:
  // this is a time-out, not a failure to connect.
  Transport transport({.connect_timeout = milliseconds(500), .timeout = seconds(1)});
  const auto start = std::chrono::steady_clock::now();
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
  const double took = httptest::SecondsSince(start);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(Is<TimeoutError>(res.error())) << MessageOf(res.error());
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
}

TEST_F(TransportTest, ConnectThatNeverCompletesIsADialErrorAfterTheConnectLimit) {
  // A listener that never accepts, with its one-place queue taken: the
  // kernel drops further connection attempts, so connect() hangs.
  LoopbackServer server(nullptr, LoopbackServer::Mode::kNoAccept, "127.0.0.1", 0);
  std::vector<Transport> fillers;
  for (int i = 0; i < 2; ++i) {
    // Fill the queue with connections that do complete; their requests time out quickly.
    Transport t({.connect_timeout = milliseconds(300), .timeout = milliseconds(300)});
    (void)t.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
    fillers.push_back(std::move(t));
  }
  Transport transport({.connect_timeout = seconds(1)});
  const auto start = std::chrono::steady_clock::now();
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
  const double took = httptest::SecondsSince(start);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(Is<DialError>(res.error())) << MessageOf(res.error());
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
}

struct BadRequestCase {
  std::string name;
  Request request;
};

void PrintTo(const BadRequestCase& c, std::ostream* os) { *os << c.name; }

class RefusedRequest : public TransportTest, public ::testing::WithParamInterface<BadRequestCase> {};

TEST_P(RefusedRequest, NothingIsSent) {
  LoopbackServer server(OkAnswer);
  Request req = GetParam().request;
  const auto at = req.url.find("BASE");
  if (at != std::string::npos) req.url.replace(at, 4, server.BaseURL());
  Transport transport;
  auto res = transport.RoundTrip(req);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(Is<TransportError>(res.error()));
  EXPECT_EQ(server.connections(), 0) << MessageOf(res.error());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequest,
    ::testing::Values(
        BadRequestCase{"HeaderValueWithLineBreak", {"GET", "BASE/", {{"X-A", "1\r\nX-Injected: 2"}}, ""}},
        BadRequestCase{"HeaderNameWithColon", {"GET", "BASE/", {{"X:A", "1"}}, ""}},
        BadRequestCase{"EmptyHeaderName", {"GET", "BASE/", {{"", "1"}}, ""}},
        BadRequestCase{"MethodWithBlank", {"GET /x", "BASE/", {}, ""}},
        BadRequestCase{"URLWithBlank", {"GET", "BASE/a b", {}, ""}},
        BadRequestCase{"URLWithLineBreak", {"GET", "BASE/a\r\nX: y", {}, ""}},
        BadRequestCase{"FileScheme", {"GET", "file:///etc/passwd", {}, ""}},
        BadRequestCase{"NoScheme", {"GET", "127.0.0.1/x", {}, ""}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TransportTest, HeaderValueErrorDoesNotRepeatTheValue) {
  Transport transport;
  auto res = transport.RoundTrip({"GET", "http://127.0.0.1:1/", {{"Authorization", "Bearer s3cret\n"}}, ""});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(MessageOf(res.error()).find("s3cret"), std::string::npos) << MessageOf(res.error());
}

// --- connections ---------------------------------------------------------

TEST_F(TransportTest, ReadsShareOneConnectionAndEveryWriteHasANewOne) {
  LoopbackServer server(OkAnswer);
  Transport transport;
  const char* const methods[] = {"GET", "GET", "POST", "PATCH", "PUT", "DELETE", "GET"};
  for (const char* method : methods) {
    const bool read = std::string(method) == "GET";
    auto res = transport.RoundTrip({method, server.BaseURL() + "/x", {}, read ? "" : "{}"});
    ASSERT_TRUE(res.ok()) << method << ": " << MessageOf(res.error());
  }
  const auto got = server.requests();
  ASSERT_EQ(got.size(), std::size(methods));
  EXPECT_EQ(got[0].connection, 1);
  EXPECT_EQ(got[1].connection, 1) << "a read reuses the connection";
  // Each write on a connection no request before it had used.
  for (size_t i = 2; i < 6; ++i) {
    SCOPED_TRACE(got[i].method);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(got[i].connection, got[j].connection);
  }
  EXPECT_LE(got[6].connection, 5) << "the read after the writes takes a connection that stands";
  EXPECT_EQ(server.connections(), 5);
  // A second transport has its own connection: the count above is real.
  Transport other;
  ASSERT_TRUE(other.RoundTrip({"GET", server.BaseURL() + "/", {}, ""}).ok());
  EXPECT_EQ(server.connections(), 6);
}

TEST_F(TransportTest, WriteWhoseAnswerIsLostIsSentOnceAndSaysTheRequestWentOut) {
  // The service carries each request out; the writes' answers never come.
  LoopbackServer server([](const ReceivedRequest& r) { return r.method == "GET" ? OkAnswer(r) : std::string(); });
  Transport transport;
  for (const char* method : {"POST", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    // A read first leaves a kept-alive connection, as a listing or the
    // refused first try of a renewal does.
    ASSERT_TRUE(transport.RoundTrip({"GET", server.BaseURL() + "/read", {}, ""}).ok());
    const size_t before = server.requests().size();
    auto res = transport.RoundTrip({method, server.BaseURL() + "/write", {}, "{}"});
    ASSERT_FALSE(res.ok());
    const auto* closed = As<ConnectionClosedError>(res.error());
    ASSERT_NE(closed, nullptr) << MessageOf(res.error());
    EXPECT_TRUE(closed->request_sent());
    EXPECT_EQ(server.requests().size(), before + 1) << "the write reached the server exactly once";
  }
}

TEST_F(TransportTest, ConnectionClosedByTheServerIsReplaced) {
  LoopbackServer server([](const ReceivedRequest&) {
    return RawResponse(200, "OK", {{"Connection", "close"}}, "bye");
  });
  Transport transport;
  for (int i = 0; i < 2; ++i) {
    auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
    EXPECT_EQ(res->body, "bye");
  }
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(TransportTest, MovedTransportKeepsItsConnection) {
  LoopbackServer server(OkAnswer);
  Transport first;
  ASSERT_TRUE(first.RoundTrip({"GET", server.BaseURL() + "/", {}, ""}).ok());
  Transport second = std::move(first);
  ASSERT_TRUE(second.RoundTrip({"GET", server.BaseURL() + "/", {}, ""}).ok());
  EXPECT_EQ(server.connections(), 1);
}

TEST(RedactURL, HidesOnlyThePassword) {
  EXPECT_EQ(RedactURL("https://user:pw@host:1/p?q=a@b"), "https://user:xxxxx@host:1/p?q=a@b");
  EXPECT_EQ(RedactURL("https://user@host/p"), "https://user@host/p");
  EXPECT_EQ(RedactURL("https://host/p?x=a:b@c"), "https://host/p?x=a:b@c");
  EXPECT_EQ(RedactURL("not a url"), "not a url");
}

}  // namespace
}  // namespace base::http
