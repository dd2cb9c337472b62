/*
 * Checks that the tracing transport hands requests, answers and errors through unchanged while the
 * trace it prints has the secrets masked. Each test puts a scripted inner transport underneath and
 * a collecting printer beside it, sends one request, then compares what the inner side and the
 * caller saw with the printed entries. The entries come in order: the request first, the response
 * only if one arrived.
 */
#include "sdk/http/trace_logging_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "unit/rest/fake_transport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Keeps every entry as one text.
class Collect : public sdk::trace::Printer {
 public:
  void PrintArgs(base::ArgSpan args) override { entries.push_back(base::Concat(args)); }
  // Like its two siblings it adds exactly one entry per call, so the entry counts in the tests are
  // counts of print calls, not of lines.
  void PrintfArgs(std::string_view format, base::ArgSpan args) override {
    entries.push_back(base::Format(format, args));
  }
  void PrintlnArgs(base::ArgSpan args) override { entries.push_back(base::ConcatLine(args)); }
  std::vector<std::string> entries;
};

TEST(TraceLoggingTransport, RequestThenResponseMasked) {
  auto inner = std::make_shared<ox_test::FakeTransport>();
  inner->Answer(200, R"({"access_token":"A-SECRET","token_type":"Bearer"})", {{"Content-Type", "application/json"}});
  auto printer = std::make_shared<Collect>();
  sdk::http::TraceLoggingTransport transport(inner, printer);
  // Secrets sit in the query, a header and the form body, and the answer has one in its JSON. Most
  // contain the word SECRET, so one search at the end finds a leak anywhere; the Basic credential
  // does not and is searched for by its own text.
  base::http::Request request{"POST", "https://iam.example/identity/token?apikey=K-SECRET&x=1",
                              {{"Authorization", "Basic c2s6c2s="}, {"Content-Type", "application/x-www-form-urlencoded"}},
                              "grant_type=refresh_token&refresh_token=R-SECRET"};
  auto res = transport.RoundTrip(request);
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res->body, R"({"access_token":"A-SECRET","token_type":"Bearer"})") << "the caller gets the body";
  ASSERT_EQ(inner->requests.size(), 1u);
  // Masking may touch only the printed copy. If it changed the request itself, the service would
  // receive the placeholder instead of the refresh token.
  EXPECT_EQ(inner->requests[0].body, request.body);
  ASSERT_EQ(printer->entries.size(), 2u);
  const std::string& req = printer->entries[0];
  EXPECT_THAT(req, HasSubstr("REQUEST:"));
  EXPECT_THAT(req, HasSubstr("POST /identity/token?apikey=[PRIVATE DATA HIDDEN]&x=1 HTTP/1.1\r\nHost: iam.example\r\n"));
  EXPECT_THAT(req, HasSubstr("Authorization: [PRIVATE DATA HIDDEN]"));
  EXPECT_THAT(req, HasSubstr("grant_type=refresh_token&refresh_token=[PRIVATE DATA HIDDEN]"));
  const std::string& resp = printer->entries[1];
  EXPECT_THAT(resp, HasSubstr("RESPONSE:"));
  EXPECT_THAT(resp, HasSubstr("Elapsed:"));
  EXPECT_THAT(resp, HasSubstr("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(resp, HasSubstr(R"("access_token":"[PRIVATE DATA HIDDEN]")"));
  for (const auto& e : printer->entries) {
    EXPECT_THAT(e, Not(HasSubstr("SECRET")));
    EXPECT_THAT(e, Not(HasSubstr("c2s6c2s=")));
  }
}

TEST(TraceLoggingTransport, FailedRequestLeavesOnlyTheRequestEntry) {
  auto inner = std::make_shared<ox_test::FakeTransport>();
  const auto failure = base::MakeError("connection refused");
  inner->Fail(failure);
  auto printer = std::make_shared<Collect>();
  sdk::http::TraceLoggingTransport transport(inner, printer);
  auto res = transport.RoundTrip({"GET", "https://h/v1/x", {}, ""});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error(), failure);
  ASSERT_EQ(printer->entries.size(), 1u);
  EXPECT_THAT(printer->entries[0], HasSubstr("GET /v1/x HTTP/1.1"));
}

TEST(TraceLoggingTransport, MultipartBodyHiddenAndProcessPrinterByDefault) {
  auto inner = std::make_shared<ox_test::FakeTransport>();
  inner->Answer(204);
  auto printer = std::make_shared<Collect>();
  // The logger is shared by the whole process, so it is put back right after the request. That
  // happens before the first ASSERT, because a failing ASSERT leaves the test at once and would
  // otherwise leave this printer installed for later tests.
  const auto saved = sdk::trace::Logger();
  sdk::trace::SetLogger(printer);
  sdk::http::TraceLoggingTransport transport(inner);
  auto res = transport.RoundTrip(
      {"POST", "https://h/up", {{"Content-Type", "multipart/form-data; boundary=b"}}, "--b\r\nsecret-file\r\n--b--\r\n"});
  sdk::trace::SetLogger(saved);
  ASSERT_TRUE(res.ok());
  // Three entries instead of two: the hidden multipart body is announced in an entry of its own
  // between request and response.
  ASSERT_EQ(printer->entries.size(), 3u);
  EXPECT_THAT(printer->entries[0], Not(HasSubstr("secret-file")));
  EXPECT_EQ(printer->entries[1], "[MULTIPART/FORM-DATA CONTENT HIDDEN]\n");
  EXPECT_THAT(printer->entries[2], HasSubstr("HTTP/1.1 204 No Content"));
}

}  // namespace
