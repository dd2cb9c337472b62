// The WinHTTP transport against a loopback server: what goes on the wire,
// what comes back, connection reuse, and how a transfer ends (abort, the
// overall time-out, a refused port, a connection closed before the answer,
// a body over the limit). Also the abort switch's wait on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/environment.h"
#include "base/http/abort.h"
#include "base/http/abort_wait.h"
#include "base/http/errors.h"
#include "base/http/transport.h"
#include "winsock_server.h"

namespace base::http {
namespace {

using std::chrono::milliseconds;
using wintest::WinsockServer;

double SecondsSinceStart(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ErrorKind(const ErrorPtr& err) {
  if (!err) return "ok";
  if (Is<DialError>(err)) return "dial";
  if (Is<TimeoutError>(err)) return "timeout";
  if (Is<AbortedError>(err)) return "aborted";
  if (Is<ConnectionClosedError>(err)) return "closed";
  if (Is<ResponseTooLargeError>(err)) return "too large";
  if (Is<TransportError>(err)) return "other";
  return "not a transport error";
}

// The lines of a request head after the request line.
std::vector<std::string> FieldLines(const std::string& head) {
  std::vector<std::string> out;
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    at += 2;
    const std::size_t end = head.find("\r\n", at);
    out.push_back(head.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return out;
}

class WinHttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests never leave loopback, whatever the caller's environment says.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      if (GetEnv(name)) {
        ASSERT_EQ(SetEnv(name, ""), nullptr);
      }
    }
  }
  void TearDown() override { ClearAbort(); }
};

TEST_F(WinHttpTransportTest, RequestGoesOutAsGivenAndTheAnswerComesBackAsSent) {
  WinsockServer server(WinsockServer::Mode::kAnswer,
                       "HTTP/1.1 302 Found Elsewhere\r\nLocation: /other\r\nSet-Cookie: s=1\r\nX-B: 2\r\n"
                       "x-a:  padded  \r\nX-B: again\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello");
  Transport transport;
  const std::string url = server.URL("/v1/a%2Fb/../c?q=%20x&r=1");
  auto res = transport.RoundTrip({"GET", url, {{"Accept", "application/json"}, {"X-Case", "MiXeD"}}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  // No redirect followed, no decompression.
  EXPECT_EQ(res->status_code, 302);
  EXPECT_EQ(res->reason, "Found Elsewhere");
  EXPECT_EQ(res->body, "hello");
  EXPECT_EQ(res->url, url);
  const Headers expected{{"Location", "/other"}, {"Set-Cookie", "s=1"}, {"X-B", "2"}, {"x-a", "padded"},
                         {"X-B", "again"},       {"Content-Encoding", "gzip"}, {"Content-Length", "5"}};
  EXPECT_EQ(res->headers, expected);

  // A second request: the cookie is not sent back.
  auto again = transport.RoundTrip({"GET", server.URL("/second"), {}, ""});
  ASSERT_TRUE(again.ok()) << MessageOf(again.error());

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].head.substr(0, seen[0].head.find("\r\n")), "GET /v1/a%2Fb/../c?q=%20x&r=1 HTTP/1.1");
  const auto fields = FieldLines(seen[0].head);
  ASSERT_GE(fields.size(), 2u);
  EXPECT_EQ(fields[0], "Accept: application/json");
  EXPECT_EQ(fields[1], "X-Case: MiXeD");
  for (const auto& req : seen) {
    for (const auto& line : FieldLines(req.head)) {
      const std::string name = line.substr(0, line.find(':'));
      for (const char* unwanted : {"User-Agent", "Accept-Encoding", "Cookie", "Content-Length", "Content-Type"}) {
        EXPECT_FALSE(SameHeaderName(name, unwanted)) << req.head;
      }
    }
  }
  // Both requests on one connection.
  EXPECT_EQ(seen[0].connection, seen[1].connection);
}

TEST_F(WinHttpTransportTest, ContentLengthRules) {
  struct Case {
    const char* method;
    const char* body;
    const char* content_length;  // "" = none
  };
  const Case cases[] = {
      {"POST", "{\"a\":1}", "7"}, {"POST", "", "0"},  {"PUT", "", "0"},
      {"PATCH", "x", "1"},         {"DELETE", "", ""}, {"GET", "", ""},
  };
  WinsockServer server(WinsockServer::Mode::kAnswer, "HTTP/1.1 204 No Content\r\n\r\n");
  Transport transport;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with body \"" + c.body + "\"");
    auto res = transport.RoundTrip({c.method, server.URL("/x"), {}, c.body});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
    EXPECT_EQ(res->status_code, 204);
    const auto seen = server.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().head.substr(0, seen.back().head.find(' ')), c.method);
    EXPECT_EQ(seen.back().body, c.body);
    std::string length;
    int count = 0;
    for (const auto& line : FieldLines(seen.back().head)) {
      if (SameHeaderName(line.substr(0, line.find(':')), "Content-Length")) {
        length = line.substr(line.find(':') + 2);
        ++count;
      }
    }
    EXPECT_EQ(length, c.content_length) << seen.back().head;
    EXPECT_LE(count, 1) << seen.back().head;
  }
}

TEST_F(WinHttpTransportTest, HowATransferEnds) {
  struct Case {
    const char* name;
    WinsockServer::Mode mode;
    std::string answer;
    TransportOptions options;
    int abort_after_ms;  // 0 = no abort
    const char* kind;
    double at_most_seconds;
    std::string detail = {};  // checked when not empty
  };
  const std::string declared = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'a');
  const std::string undeclared = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(100000, 'a');
  const Case cases[] = {
      {"abort", WinsockServer::Mode::kSilent, "", {.timeout = std::chrono::seconds(20)}, 300, "aborted", 1.0},
      {"overall time-out", WinsockServer::Mode::kSilent, "", {.timeout = milliseconds(700)}, 0, "timeout", 2.0},
      {"closed before the answer", WinsockServer::Mode::kDrop, "", {}, 0, "closed", 5.0},
      // Refused on the declared length, in libcurl's words; without one,
      // once the bytes received pass the limit.
      {"declared body over the limit", WinsockServer::Mode::kAnswer, declared, {.max_response_bytes = 1000}, 0,
       "too large", 5.0, "Maximum file size exceeded"},
      {"undeclared body over the limit", WinsockServer::Mode::kAnswer, undeclared, {.max_response_bytes = 1000}, 0,
       "too large", 5.0, "response larger than 1000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinsockServer server(c.mode, c.answer);
    Transport transport(c.options);
    std::thread trigger;
    if (c.abort_after_ms > 0) {
      trigger = std::thread([ms = c.abort_after_ms] {
        std::this_thread::sleep_for(milliseconds(ms));
        RequestAbort();
      });
    }
    const auto start = std::chrono::steady_clock::now();
    auto res = transport.RoundTrip({"GET", server.URL("/x"), {}, ""});
    const double took = SecondsSinceStart(start);
    if (trigger.joinable()) trigger.join();
    EXPECT_EQ(ErrorKind(res.error()), c.kind) << MessageOf(res.error());
    if (!c.detail.empty() && As<TransportError>(res.error()) != nullptr) {
      EXPECT_EQ(As<TransportError>(res.error())->detail(), c.detail);
    }
    EXPECT_LT(took, c.at_most_seconds);
    ClearAbort();
  }
}

TEST_F(WinHttpTransportTest, AbortPendingStopsTheNextRequestWithoutConnecting) {
  WinsockServer server(WinsockServer::Mode::kAnswer, "HTTP/1.1 204 No Content\r\n\r\n");
  Transport transport;
  RequestAbort();
  auto res = transport.RoundTrip({"GET", server.URL("/x"), {}, ""});
  EXPECT_EQ(ErrorKind(res.error()), "aborted");
  ClearAbort();
  auto after = transport.RoundTrip({"GET", server.URL("/x"), {}, ""});
  EXPECT_TRUE(after.ok()) << MessageOf(after.error());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WinHttpTransportTest, RefusedPortIsADialErrorInLibcurlsWords) {
  const int port = wintest::ClosedPort();
  Transport transport;
  auto res = transport.RoundTrip({"GET", "http://127.0.0.1:" + std::to_string(port) + "/x", {}, ""});
  ASSERT_EQ(ErrorKind(res.error()), "dial") << MessageOf(res.error());
  const std::string prefix = "Failed to connect to 127.0.0.1 port " + std::to_string(port) + " after ";
  const std::string& detail = As<TransportError>(res.error())->detail();
  EXPECT_EQ(detail.rfind(prefix, 0), 0u) << detail;
  EXPECT_NE(detail.find(" ms: Couldn't connect to server"), std::string::npos) << detail;
}

TEST_F(WinHttpTransportTest, RefusedProxyIsADialErrorNamingTheProxy) {
  const int port = wintest::ClosedPort();
  ASSERT_EQ(SetEnv("http_proxy", "http://localhost:" + std::to_string(port)), nullptr);
  Transport transport;
  auto res = transport.RoundTrip({"GET", "http://127.0.0.1:9/x", {}, ""});
  ASSERT_EQ(SetEnv("http_proxy", ""), nullptr);
  ASSERT_EQ(ErrorKind(res.error()), "dial") << MessageOf(res.error());
  EXPECT_NE(As<TransportError>(res.error())->detail().find("port " + std::to_string(port)), std::string::npos)
      << MessageOf(res.error());
}

TEST_F(WinHttpTransportTest, CaFileIsRefusedRatherThanIgnored) {
  Transport transport({.ca_file = "C:\\ca.pem"});
  auto res = transport.RoundTrip({"GET", "https://127.0.0.1:9/x", {}, ""});
  EXPECT_EQ(ErrorKind(res.error()), "other");
}

TEST(WindowsAbortWait, SleepEndsAtOnceOnAbortAndRunsFullOtherwise) {
  ClearAbort();
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(SleepUnlessAborted(milliseconds(200)));
  EXPECT_GE(SecondsSinceStart(start), 0.19);

  std::thread trigger([] {
    std::this_thread::sleep_for(milliseconds(200));
    RequestAbort();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SleepUnlessAborted(std::chrono::seconds(20)));
  EXPECT_LT(SecondsSinceStart(start), 1.0);
  trigger.join();

  // Still pending: the next wait ends at once; cleared: it runs again.
  EXPECT_FALSE(SleepUnlessAborted(std::chrono::seconds(20)));
  ClearAbort();
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(SleepUnlessAborted(milliseconds(100)));
  EXPECT_GE(SecondsSinceStart(start), 0.09);
}

}  // namespace
}  // namespace base::http
