// The round-trip cases both transports are held to, against a loopback
// server (round_trip_server.h): what goes on the wire, what comes back,
// which connection a request takes, and how a transfer ends, with the error
// kinds and the texts (in libcurl's words) the user sees. The same cases run
// in the Linux unit program and, under Wine, in the Windows one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/http/abort.h"
#include "base/http/errors.h"
#include "base/http/transport.h"
#include "http/error_kind.h"
#include "http/round_trip_server.h"

namespace base::http {
namespace {

using httptest::KindOf;
using httptest::RoundTripServer;
using httptest::SeenRequest;
using std::chrono::milliseconds;

std::string FieldName(const std::string& line) { return line.substr(0, line.find(':')); }

// The value of the only field called `name` ("" = none); a second one fails.
std::string OnlyField(const SeenRequest& seen, const char* name) {
  std::string value;
  int count = 0;
  for (const auto& line : seen.fields) {
    if (SameHeaderName(FieldName(line), name)) {
      value = line.substr(line.find(':') + 2);
      ++count;
    }
  }
  EXPECT_LE(count, 1) << name;
  return value;
}

TEST(RoundTrip, RequestGoesOutAsGivenAndTheAnswerComesBackAsSent) {
  RoundTripServer server(RoundTripServer::Mode::kAnswer,
                         "HTTP/1.1 302 Found Elsewhere\r\nLocation: /other\r\nSet-Cookie: s=1\r\nX-B: 2\r\n"
                         "x-a:  padded  \r\nX-B: again\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello");
  Transport transport;
  const std::string url = server.URL("/v1/a%2Fb/../c?q=%20x&r=1");
  auto res = transport.RoundTrip({"GET", url, {{"X-Case", "MiXeD"}, {"Accept", "application/json"}}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  // No redirect followed, no decompression, the fields in order.
  EXPECT_EQ(res->status_code, 302);
  EXPECT_EQ(res->reason, "Found Elsewhere");
  EXPECT_EQ(res->body, "hello");
  EXPECT_EQ(res->url, url);
  const Headers expected{{"Location", "/other"}, {"Set-Cookie", "s=1"},          {"X-B", "2"},
                         {"x-a", "padded"},      {"X-B", "again"},              {"Content-Encoding", "gzip"},
                         {"Content-Length", "5"}};
  EXPECT_EQ(res->headers, expected);
  // A second read: the cookie is not sent back.
  auto again = transport.RoundTrip({"HEAD", server.URL("/second"), {}, ""});
  ASSERT_TRUE(again.ok()) << MessageOf(again.error());
  EXPECT_EQ(again->body, "");

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  // The path and query exactly as given, "." and ".." and escapes kept.
  EXPECT_EQ(seen[0].request_line, "GET /v1/a%2Fb/../c?q=%20x&r=1 HTTP/1.1");
  EXPECT_EQ(seen[1].request_line, "HEAD /second HTTP/1.1");
  std::vector<std::string> callers;
  for (const auto& line : seen[0].fields) {
    if (SameHeaderName(FieldName(line), "X-Case") || SameHeaderName(FieldName(line), "Accept")) callers.push_back(line);
  }
  EXPECT_EQ(callers, (std::vector<std::string>{"X-Case: MiXeD", "Accept: application/json"}));
  for (const auto& req : seen) {
    EXPECT_EQ(OnlyField(req, "Host"), server.URL("").substr(7));
    for (const char* unwanted : {"User-Agent", "Accept-Encoding", "Cookie", "Content-Length", "Content-Type", "Expect"}) {
      EXPECT_EQ(OnlyField(req, unwanted), "") << unwanted;
    }
  }
  // Reads share one connection.
  EXPECT_EQ(seen[0].connection, seen[1].connection);
}

TEST(RoundTrip, ABodyAndItsContentLengthGoOutForABodyAndForPostPutAndPatch) {
  struct Case {
    const char* method;
    const char* body;
    const char* content_length;  // "" = none
  };
  const Case cases[] = {
      {"POST", "{\"a\":1}", "7"}, {"POST", "", "0"},  {"PUT", "", "0"},  {"PATCH", "x", "1"},
      {"DELETE", "", ""},          {"DELETE", "d", "1"}, {"GET", "", ""}, {"OPTIONS", "", ""},
  };
  RoundTripServer server(RoundTripServer::Mode::kAnswer, "HTTP/1.1 204 No Content\r\n\r\n");
  Transport transport;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with body \"" + c.body + "\"");
    auto res = transport.RoundTrip({c.method, server.URL("/x"), {}, c.body});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
    EXPECT_EQ(res->status_code, 204);
    const auto seen = server.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().request_line, std::string(c.method) + " /x HTTP/1.1");
    EXPECT_EQ(seen.back().body, c.body);
    EXPECT_EQ(OnlyField(seen.back(), "Content-Length"), c.content_length);
  }
}

// (That every write has a connection of its own is held against libcurl
// only, in transport_test.cpp: Wine's WinHTTP, where the Windows program is
// tested, pools connections across sessions, so a write there may take a
// read's pooled connection; see transport_windows.cpp.)
TEST(RoundTrip, ReadsShareAConnection) {
  RoundTripServer server(RoundTripServer::Mode::kAnswer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  Transport transport;
  for (const char* method : {"GET", "GET", "GET"}) {
    auto res = transport.RoundTrip({method, server.URL("/x"), {}, ""});
    ASSERT_TRUE(res.ok()) << method << ": " << MessageOf(res.error());
  }
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].connection, seen[1].connection);
  EXPECT_EQ(seen[1].connection, seen[2].connection);
}

// Bodies that fill the receive buffer, end just inside or just beyond it,
// or span several fills, in each framing: every byte arrives once and in
// order, and the next answer on the same connection starts clean.
TEST(RoundTrip, BodiesAroundAndBeyondTheReceiveBufferArriveWhole) {
  // No two neighbouring 251-byte runs alike, so a piece read twice, lost or
  // moved shows.
  const auto pattern = [](size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('!' + (i * 7 + i / 251) % 90);
    return s;
  };
  const auto chunked = [](const std::string& body, size_t piece) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += piece) {
      const std::string part = body.substr(at, piece);
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
  };
  struct Case {
    const char* name;
    size_t size;
    const char* framing;  // "length" or "chunked" (pieces of 40,000 bytes)
  };
  const Case cases[] = {
      {"a listing page", 21500, "length"},
      {"the buffer less its header", 64 * 1024 - 38, "length"},
      {"the buffer", 64 * 1024, "length"},
      {"one byte beyond it", 64 * 1024 + 1, "length"},
      {"several fills", 300000, "length"},
      {"chunks across fills", 150000, "chunked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = pattern(c.size);
    const std::string answer =
        std::string(c.framing) == "chunked"
            ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(body, 40000)
            : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    RoundTripServer server(RoundTripServer::Mode::kAnswer, answer);
    Transport transport;
    for (int round = 0; round < 2; ++round) {
      auto res = transport.RoundTrip({"GET", server.URL("/page"), {}, ""});
      ASSERT_TRUE(res.ok()) << "round " << round << ": " << MessageOf(res.error());
      EXPECT_EQ(res->status_code, 200);
      ASSERT_EQ(res->body.size(), body.size()) << "round " << round;
      EXPECT_TRUE(res->body == body) << "round " << round << ": the bytes differ";
    }
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].connection, seen[1].connection);
  }
}

TEST(RoundTrip, HowATransferEnds) {
  struct Case {
    const char* name;
    RoundTripServer::Mode mode;
    std::string answer;
    const char* method;
    TransportOptions options;
    int abort_after_ms;  // 0 = no abort
    const char* kind;
    std::string detail_start;  // how the detail begins
    double at_most_seconds;
  };
  using Mode = RoundTripServer::Mode;
  const std::string declared = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'a');
  const std::string undeclared = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(100000, 'a');
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + std::string(5000, 'b') +
                              "\r\n0\r\n\r\n";
  const Case cases[] = {
      {"abort", Mode::kSilent, "", "GET", {.timeout = std::chrono::seconds(20)}, 300, "aborted", "", 2.0},
      {"overall time-out", Mode::kSilent, "", "GET", {.timeout = milliseconds(700)}, 0, "timeout",
       "Operation timed out after ", 3.0},
      {"idle time-out", Mode::kSilent, "", "GET", {.idle_timeout = milliseconds(400)}, 0, "timeout",
       "Operation timed out: no data from the server for 400 milliseconds with 0 bytes received", 3.0},
      {"closed before the answer", Mode::kDrop, "", "GET", {}, 0, "closed", "Empty reply from server", 5.0},
      {"declared body over the limit", Mode::kAnswer, declared, "GET", {.max_response_bytes = 1000}, 0, "too large",
       "Maximum file size exceeded", 5.0},
      {"undeclared body over the limit", Mode::kAnswer, undeclared, "GET", {.max_response_bytes = 1000}, 0,
       "too large", "response larger than 1000 bytes", 5.0},
      {"chunked body over the limit", Mode::kAnswer, chunked, "GET", {.max_response_bytes = 1000}, 0, "too large",
       "response larger than 1000 bytes", 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoundTripServer server(c.mode, c.answer);
    Transport transport(c.options);
    std::thread trigger;
    if (c.abort_after_ms > 0) {
      trigger = std::thread([ms = c.abort_after_ms] {
        std::this_thread::sleep_for(milliseconds(ms));
        RequestAbort();
      });
    }
    const auto start = std::chrono::steady_clock::now();
    auto res = transport.RoundTrip({c.method, server.URL("/x"), {}, ""});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (trigger.joinable()) trigger.join();
    ClearAbort();
    EXPECT_EQ(KindOf(res.error()), c.kind) << MessageOf(res.error());
    const auto* failure = As<TransportError>(res.error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->detail().rfind(c.detail_start, 0), 0u) << failure->detail();
    EXPECT_EQ(failure->Message(), std::string(c.method) + " \"" + server.URL("/x") + "\": " + failure->detail());
    EXPECT_LT(took, c.at_most_seconds);
  }
}

TEST(RoundTrip, AWriteWhoseConnectionClosesBeforeAnyAnswerSaysItWentOut) {
  RoundTripServer server(RoundTripServer::Mode::kDrop);
  Transport transport;
  auto res = transport.RoundTrip({"POST", server.URL("/x"), {}, "{}"});
  const auto* closed = As<ConnectionClosedError>(res.error());
  ASSERT_NE(closed, nullptr) << MessageOf(res.error());
  EXPECT_TRUE(closed->request_sent());
  EXPECT_EQ(closed->detail(), "Empty reply from server");
  // Sent once: the transport does not send a write again by itself.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(RoundTrip, ARefusedPortIsADialErrorInLibcurlsWords) {
  const int port = httptest::RefusingPort();
  Transport transport;
  auto res = transport.RoundTrip({"GET", "http://127.0.0.1:" + std::to_string(port) + "/x", {}, ""});
  ASSERT_EQ(KindOf(res.error()), "dial") << MessageOf(res.error());
  const std::string& detail = As<TransportError>(res.error())->detail();
  EXPECT_EQ(detail.rfind("Failed to connect to 127.0.0.1 port " + std::to_string(port) + " after ", 0), 0u) << detail;
  EXPECT_NE(detail.find(" ms: Couldn't connect to server"), std::string::npos) << detail;
}

}  // namespace
}  // namespace base::http
