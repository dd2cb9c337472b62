// Gathering a response from libcurl's header and body callbacks: what the
// callbacks are given must come out as the response, within the size limit,
// whatever the header claims.
#include "base/http/response_collector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace base::http {
namespace {

// Feeds a raw header block (lines ending in CRLF) line by line.
bool FeedHeader(ResponseCollector& c, std::string_view block) {
  while (!block.empty()) {
    const size_t end = block.find('\n');
    const size_t len = end == std::string_view::npos ? block.size() : end + 1;
    if (!c.OnHeaderLine(block.substr(0, len))) return false;
    block.remove_prefix(len);
  }
  return true;
}

TEST(ResponseCollector, BodyInPiecesComesOutWholeWhateverTheDeclaredLength) {
  struct LengthCase {
    const char* name;
    std::string content_length;  // empty: no such field
  };
  const std::string body(70000, 'x');
  const LengthCase cases[] = {
      {"exact", "70000"},
      {"absent", ""},
      {"smaller than sent", "10"},
      {"larger than sent", "200000"},
      {"not a number", "70000abc"},
      {"negative", "-5"},
      {"beyond the limit", "99999999999999999999"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Response r;
    ResponseCollector c(r, 1 << 20);
    std::string header = "HTTP/1.1 200 OK\r\n";
    if (!tc.content_length.empty()) header += "content-length: " + tc.content_length + "\r\n";
    header += "\r\n";
    ASSERT_TRUE(FeedHeader(c, header));
    for (size_t at = 0; at < body.size(); at += 16384) {
      ASSERT_TRUE(c.OnBody(std::string_view(body).substr(at, 16384)));
    }
    EXPECT_EQ(r.status_code, 200);
    EXPECT_EQ(r.body, body);
    EXPECT_FALSE(c.too_large());
  }
}

TEST(ResponseCollector, DeclaredLengthReservesOnlyWhatTheLimitAllows) {
  // A server that claims a huge body gets no huge buffer: the body buffer
  // never holds more room than the limit leaves.
  constexpr size_t kLimit = 64 * 1024;
  Response r;
  ResponseCollector c(r, kLimit);
  ASSERT_TRUE(FeedHeader(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n"));
  ASSERT_TRUE(c.OnBody("{}"));
  EXPECT_EQ(r.body, "{}");
  EXPECT_LT(r.body.capacity(), kLimit);

  Response fits;
  ResponseCollector d(fits, kLimit);
  ASSERT_TRUE(FeedHeader(d, "HTTP/1.1 200 OK\r\nContent-Length: 40000\r\n\r\n"));
  ASSERT_TRUE(d.OnBody("{"));
  EXPECT_GE(fits.body.capacity(), 40000u);
}

TEST(ResponseCollector, HeaderAndBodyShareTheLimit) {
  Response r;
  ResponseCollector c(r, 100);
  ASSERT_TRUE(FeedHeader(c, "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(40, 'p') + "\r\n\r\n"));
  EXPECT_TRUE(c.OnBody(std::string(20, 'b')));
  EXPECT_FALSE(c.OnBody(std::string(60, 'b')));
  EXPECT_TRUE(c.too_large());
  EXPECT_EQ(r.body, std::string(20, 'b'));
}

TEST(ResponseCollector, InterimResponseLeavesNothingAndFoldedFieldsJoin) {
  Response r;
  ResponseCollector c(r, 1 << 16);
  ASSERT_TRUE(FeedHeader(c,
                         "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\n"
                         "HTTP/1.1 404 Not Found\r\nX-Long: a\r\n  b\r\nnot a field\r\n\r\n"));
  EXPECT_EQ(r.status_code, 404);
  EXPECT_EQ(r.reason, "Not Found");
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].name, "X-Long");
  EXPECT_EQ(r.headers[0].value, "a b");
}

// Collects a body (200, the given length declared) on this thread.
std::string Collect(std::string_view body, size_t limit = 1 << 20) {
  Response r;
  ResponseCollector c(r, limit);
  EXPECT_TRUE(FeedHeader(c, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
  EXPECT_TRUE(c.OnBody(body));
  return std::move(r.body);
}

// Takes whatever spare an earlier test left on this thread.
void DrainSpare() { Collect("x", SIZE_MAX); }

TEST(ResponseCollector, RecycledBufferServesTheNextBodyWithNoOldBytes) {
  DrainSpare();
  std::string old(30000, 'o');
  const char* buffer = old.data();
  RecycleBody(std::move(old));
  const std::string next = Collect("fresh");
  EXPECT_EQ(next, "fresh");
  EXPECT_EQ(next.data(), buffer) << "the recycled buffer was not reused";
  // The spare went to that body: the one after gets a buffer of its own.
  const std::string after = Collect("again");
  EXPECT_EQ(after, "again");
  EXPECT_NE(after.data(), buffer);
}

TEST(ResponseCollector, SpareIsKeptOnlyWithinBounds) {
  struct BoundCase {
    const char* name;
    size_t capacity;  // of the recycled buffer
    size_t limit;     // of the next collector
    bool reused;
  };
  const BoundCase cases[] = {
      {"small buffer, large limit", 64 * 1024, 1 << 20, true},
      {"buffer beyond the next limit", 64 * 1024, 16 * 1024, false},
      {"buffer too large to keep", 5u << 20, SIZE_MAX, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    DrainSpare();
    std::string old;
    old.reserve(tc.capacity);
    const char* buffer = old.data();
    RecycleBody(std::move(old));
    const std::string next = Collect("{}", tc.limit);
    EXPECT_EQ(next, "{}");
    EXPECT_EQ(next.data() == buffer, tc.reused);
    EXPECT_LT(next.capacity(), tc.limit);
  }
  DrainSpare();
}

}  // namespace
}  // namespace base::http
