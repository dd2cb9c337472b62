// Which answers make a read go out again, how long the waits are, what the
// caller gets when the attempts run out, and what the trace says; against a
// scripted inner transport with the waits recorded instead of slept.
#include "client/retrying_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/http/errors.h"
#include "unit/rest/fake_transport.h"
#include "unit/support/trace_capture.h"

namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

const base::http::Request kRead{"GET", "https://svc.example/v1/ostrel_gateways?version=2020-03-31", {}, ""};

base::ErrorPtr Closed() {
  return base::Make<base::http::ConnectionClosedError>("GET", kRead.url, "Empty reply from server", 52, true);
}

// The transport under test over a scripted inner one; waits recorded and
// the time-outs set for the attempts too. The clock moves by each wait and
// by `attempt_takes` for each attempt.
struct Retrying {
  // Takes the clock forward by the attempt's duration, then answers as the
  // scripted transport does.
  struct Timed : base::http::RoundTripper {
    Timed(Retrying& r) : r(r) {}
    base::Result<base::http::Response> RoundTrip(const base::http::Request& request) override {
      r.clock += r.attempt_takes;
      return r.inner->RoundTrip(request);
    }
    Retrying& r;
  };

  explicit Retrying(client::RetryPolicy policy = {}, double random = 0.5) {
    inner = std::make_shared<ox_test::FakeTransport>();
    trace = std::make_shared<test_support::TraceCapture>();
    transport = std::make_unique<client::RetryingTransport>(
        std::make_shared<Timed>(*this), policy, trace,
        [this](milliseconds wait) {
          waits.push_back(wait);
          clock += wait;
          return !interrupt;
        },
        [random] { return random; }, [this] { return now; }, [this] { return clock; },
        [this](milliseconds timeout) { timeouts.push_back(timeout); });
  }
  base::Result<base::http::Response> Send(const base::http::Request& request = kRead) {
    return transport->RoundTrip(request);
  }

  std::shared_ptr<ox_test::FakeTransport> inner;
  std::shared_ptr<test_support::TraceCapture> trace;
  std::unique_ptr<client::RetryingTransport> transport;
  std::vector<milliseconds> waits;
  std::vector<milliseconds> timeouts;  // every time-out set on the inner transport, in order
  bool interrupt = false;
  std::chrono::system_clock::time_point now = std::chrono::sys_days(std::chrono::year(2026) / 1 / 1);
  std::chrono::steady_clock::time_point clock{};
  milliseconds attempt_takes{0};
};

TEST(RetryingTransport, TransientAnswersOfAReadAreSentAgainOthersAreNot) {
  struct Case {
    const char* what;
    int first_status;             // 0: the first attempt fails with `first_error`
    base::ErrorPtr first_error;
    size_t sent;
  };
  const Case cases[] = {
      {"429", 429, nullptr, 2},
      {"502", 502, nullptr, 2},
      {"503", 503, nullptr, 2},
      {"504", 504, nullptr, 2},
      {"closed before an answer", 0, Closed(), 2},
      {"500", 500, nullptr, 1},
      {"501", 501, nullptr, 1},
      {"404", 404, nullptr, 1},
      {"401 (the client renews the token)", 401, nullptr, 1},
      {"200", 200, nullptr, 1},
      {"refused", 0, base::Make<base::http::DialError>("GET", kRead.url, "Connection refused", 7), 1},
      {"time-out", 0, base::Make<base::http::TimeoutError>("GET", kRead.url, "Operation timed out", 28), 1},
      {"certificate", 0,
       base::Make<base::http::UnknownAuthorityError>("GET", kRead.url, "self-signed certificate", 60, 18L), 1},
      {"answer broken off", 0, base::Make<base::http::TransportError>("GET", kRead.url, "transfer closed", 18), 1},
      {"aborted", 0, base::Make<base::http::AbortedError>("GET", kRead.url, "request aborted", 42), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Retrying r;
    if (c.first_error) {
      r.inner->Fail(c.first_error);
    } else {
      r.inner->Answer(c.first_status, "first");
    }
    r.inner->Answer(200, "second");
    const auto result = r.Send();
    EXPECT_EQ(r.inner->requests.size(), c.sent);
    if (c.sent == 2) {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(result->body, "second");
      EXPECT_EQ(r.inner->requests[1].url, kRead.url);
    } else if (c.first_error) {
      EXPECT_EQ(result.error(), c.first_error) << "the error itself, unchanged";
      EXPECT_EQ(r.trace->text, "");
    } else {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(result->status_code, c.first_status);
      EXPECT_EQ(result->body, "first");
      EXPECT_EQ(r.trace->text, "");
    }
  }
}

TEST(RetryingTransport, OnlyGetIsEverSentAgain) {
  for (const char* method : {"POST", "PATCH", "PUT", "DELETE", "HEAD", "get"}) {
    SCOPED_TRACE(method);
    Retrying r;
    r.inner->Answer(503).Answer(200);
    auto request = kRead;
    request.method = method;
    const auto result = r.Send(request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status_code, 503);
    EXPECT_EQ(r.inner->requests.size(), 1u);
    EXPECT_TRUE(r.waits.empty());
  }
}

TEST(RetryingTransport, LastFailureIsReturnedExactlyAsReceived) {
  {
    Retrying r;
    r.inner->Answer(503, R"({"errors":[{"code":"service_unavailable"}]})", {{"X-Trace", "t-3"}});
    const auto result = r.Send();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(r.inner->requests.size(), 3u) << "three attempts by default";
    EXPECT_EQ(result->status_code, 503);
    EXPECT_EQ(result->body, R"({"errors":[{"code":"service_unavailable"}]})");
    EXPECT_EQ(result->headers, (base::http::Headers{{"X-Trace", "t-3"}}));
    EXPECT_EQ(r.waits.size(), 2u);
  }
  {
    Retrying r;
    const auto closed = Closed();
    r.inner->Fail(closed);
    const auto result = r.Send();
    EXPECT_EQ(r.inner->requests.size(), 3u);
    EXPECT_EQ(result.error(), closed);
  }
}

TEST(RetryingTransport, BackOffStartsNearHalfASecondDoublesAndStaysWithinTheBudget) {
  struct Case {
    int attempts;
    double random;
    std::vector<milliseconds> waits;
  };
  const Case cases[] = {
      // Jitter from three quarters to five quarters of the nominal wait.
      {3, 0.0, {milliseconds(375), milliseconds(750)}},
      {3, 0.5, {milliseconds(500), milliseconds(1000)}},
      {3, 0.999, {milliseconds(624), milliseconds(1249)}},
      {2, 0.5, {milliseconds(500)}},
      // 0.5, 1, then 2 s would pass 3 s: the third takes what is left.
      {4, 0.5, {milliseconds(500), milliseconds(1000), milliseconds(1500)}},
      // Many attempts share the budget: each takes at most an equal share
      // of what is left.
      {10, 0.5,
       {milliseconds(333), milliseconds(333), milliseconds(333), milliseconds(333), milliseconds(333),
        milliseconds(333), milliseconds(334), milliseconds(334), milliseconds(334)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attempts) + " attempts, random " + std::to_string(c.random));
    client::RetryPolicy policy;
    policy.max_attempts = c.attempts;
    Retrying r(policy, c.random);
    r.inner->Answer(502);
    const auto result = r.Send();
    ASSERT_TRUE(result) << result.error()->Message();
    EXPECT_EQ(result->status_code, 502);  // the last answer, as it came
    EXPECT_EQ(r.inner->requests.size(), static_cast<size_t>(c.attempts));
    EXPECT_EQ(r.waits, c.waits);
    milliseconds total{0};
    for (auto w : r.waits) total += w;
    EXPECT_LE(total, milliseconds(3000));
  }
}

TEST(RetryingTransport, OneAttemptSendsOnceAndSaysNothing) {
  client::RetryPolicy policy;
  policy.max_attempts = 1;
  Retrying r(policy);
  r.inner->Answer(503).Answer(200);
  EXPECT_EQ(r.Send()->status_code, 503);
  EXPECT_EQ(r.inner->requests.size(), 1u);
  EXPECT_EQ(r.trace->text, "");
}

TEST(RetryingTransport, RetryAfterSetsTheWaitUpToTenSecondsOnlyOn429And503) {
  struct Case {
    int status;
    std::string retry_after;
    size_t sent;
    std::vector<milliseconds> waits;
  };
  const Case cases[] = {
      {503, "0", 2, {milliseconds(0)}},
      {429, "2", 2, {milliseconds(2000)}},
      {503, "10", 2, {milliseconds(10000)}},
      {503, " 7 ", 2, {milliseconds(7000)}},
      // An HTTP date four seconds ahead of the clock, in each of its forms.
      {503, "Thu, 01 Jan 2026 00:00:04 GMT", 2, {milliseconds(4000)}},
      {503, "Thursday, 01-Jan-26 00:00:04 GMT", 2, {milliseconds(4000)}},
      {503, "Thu Jan  1 00:00:04 2026", 2, {milliseconds(4000)}},
      // A date already past: no wait.
      {429, "Wed, 31 Dec 2025 23:00:00 GMT", 2, {milliseconds(0)}},
      // Asking for more than 10 s: no retry at all.
      {503, "11", 1, {}},
      {429, "3600", 1, {}},
      {503, "99999999999999999999999", 1, {}},
      {503, "Thu, 01 Jan 2026 00:01:00 GMT", 1, {}},
      // Dates beyond what the system clock can count in nanoseconds (the
      // year 2262): still far ahead, not in the past.
      {503, "Fri, 31 Dec 9999 23:59:59 GMT", 1, {}},
      {429, "Fri Dec 31 23:59:59 9999", 1, {}},
      {503, "Sat, 01 Jan 2263 00:00:00 GMT", 1, {}},
      // And long before the clock's start: past, so no wait.
      {503, "Mon, 01 Jan 0001 00:00:00 GMT", 2, {milliseconds(0)}},
      // Not a valid value: the back-off decides.
      {503, "soon", 2, {milliseconds(500)}},
      {503, "-1", 2, {milliseconds(500)}},
      {503, "1.5", 2, {milliseconds(500)}},
      {503, "Thu, 32 Jan 2026 00:00:04 GMT", 2, {milliseconds(500)}},
      {503, "Thu, 01 Jan 2026 00:00:04 UTC", 2, {milliseconds(500)}},
      // Only 429 and 503 carry a meaningful Retry-After here.
      {502, "60", 2, {milliseconds(500)}},
      {504, "1", 2, {milliseconds(500)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " Retry-After: " + c.retry_after);
    Retrying r;
    r.inner->Answer(c.status, "busy", {{"retry-after", c.retry_after}}).Answer(200, "fine");
    const auto result = r.Send();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(r.inner->requests.size(), c.sent);
    EXPECT_EQ(r.waits, c.waits);
    if (c.sent == 1) {
      EXPECT_EQ(result->status_code, c.status) << "the answer handled as without retries";
      EXPECT_EQ(result->body, "busy");
      EXPECT_THAT(r.trace->text, HasSubstr("Not sending GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 "
                                           "again: the service answered "));
    } else {
      EXPECT_EQ(result->body, "fine");
    }
  }
}

TEST(ParseRetryAfter, ADateFarAheadAsksForAsLongAsAHugeNumberOfSeconds) {
  const auto now = std::chrono::sys_days(std::chrono::year(2026) / 1 / 1) + std::chrono::nanoseconds(1);
  const auto far = client::ParseRetryAfter("99999999999999999999", now);
  ASSERT_TRUE(far.has_value());
  EXPECT_EQ(*far, std::chrono::seconds(1000000000));
  for (const char* date : {"Fri, 31 Dec 9999 23:59:59 GMT", "Fri Dec 31 23:59:59 9999", "Sat, 01 Jan 2263 00:00:00 GMT"}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(client::ParseRetryAfter(date, now), far);
  }
  // A date within reach: how far ahead it is.
  EXPECT_EQ(client::ParseRetryAfter("Mon, 01 Jan 2046 00:00:00 GMT", now),
            std::chrono::ceil<milliseconds>(std::chrono::sys_days(std::chrono::year(2046) / 1 / 1) - now));
  // Exactly one second ahead of a clock just past the full second.
  EXPECT_EQ(client::ParseRetryAfter("Thu, 01 Jan 2026 00:00:01 GMT", now), milliseconds(1000));
}

// The time-out bounds a read together with its retries: no attempt starts
// that the time-out would not leave at least a tenth of a second for, and
// each retry's own transport time-out is what is left, so the last attempt
// ends when the time-out does. The transport's time-out is given back whole
// when the read ends.
TEST(RetryingTransport, TheTimeOutBoundsAReadWithItsRetries) {
  struct Case {
    const char* what;
    milliseconds timeout;
    int attempts;
    std::string retry_after;  // on every 503; empty: none
    milliseconds attempt_takes;
    size_t sent;
    std::vector<milliseconds> waits;
    std::vector<milliseconds> timeouts;
  };
  const milliseconds s{1000};
  const Case cases[] = {
      {"3 s, Retry-After 1 s: three attempts", 3 * s, 10, "1", milliseconds(0), 3, {s, s},
       {2 * s, s, 3 * s}},
      {"5 s, Retry-After 10 s: the wait would pass the time-out", 5 * s, 10, "10", milliseconds(0), 1, {}, {}},
      {"2 s, Retry-After 0, 400 ms per attempt", 2 * s, 10, "0", milliseconds(400), 5,
       {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(0)},
       {milliseconds(1600), milliseconds(1200), milliseconds(800), milliseconds(400), 2 * s}},
      {"1 s, back-off", s, 10, "", milliseconds(0), 3, {milliseconds(333), milliseconds(333)},
       {milliseconds(667), milliseconds(334), s}},
      {"less than 100 ms left after the wait", milliseconds(1050), 10, "1", milliseconds(0), 1, {}, {}},
      {"no time-out: every attempt", milliseconds(0), 10, "1", milliseconds(0), 10,
       std::vector<milliseconds>(9, s), {}},
      {"a time-out longer than the attempts need", 60 * s, 3, "1", milliseconds(100), 3, {s, s},
       {milliseconds(58900), milliseconds(57800), 60 * s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    client::RetryPolicy policy;
    policy.max_attempts = c.attempts;
    policy.timeout = c.timeout;
    Retrying r(policy);
    r.attempt_takes = c.attempt_takes;
    base::http::Headers headers;
    if (!c.retry_after.empty()) headers.push_back({"Retry-After", c.retry_after});
    r.inner->Answer(503, "busy", headers);
    const auto result = r.Send();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status_code, 503) << "the last answer, as without retries";
    EXPECT_EQ(result->body, "busy");
    EXPECT_EQ(r.inner->requests.size(), c.sent);
    EXPECT_EQ(r.waits, c.waits);
    EXPECT_EQ(r.timeouts, c.timeouts);
    if (c.timeout > milliseconds(0)) {
      EXPECT_LE(r.clock - std::chrono::steady_clock::time_point{}, c.timeout);
    }
  }
}

TEST(RetryingTransport, GivingUpForTheTimeOutIsTracedAndTheTimeOutRestoredAfterAnyEnding) {
  {
    client::RetryPolicy policy;
    policy.max_attempts = 10;
    policy.timeout = milliseconds(1500);
    Retrying r(policy);
    r.inner->Answer(503, "", {{"Retry-After", "1"}});
    const auto result = r.Send();
    ASSERT_TRUE(result) << result.error()->Message();
    EXPECT_EQ(result->status_code, 503);  // the last answer, as it came
    EXPECT_EQ(r.trace->text,
              "Attempt 1 of 10 of GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 failed: the service "
              "answered 503. Sending it again in 1000 ms as the service asks.\n"
              "Giving up on GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 after 2 attempts: the "
              "service answered 503, and the time-out of 1500 ms would run out before another attempt.\n");
  }
  // The attempt cut short by what was left fails with the transport's own
  // time-out error, returned as it came.
  {
    client::RetryPolicy policy;
    policy.max_attempts = 10;
    policy.timeout = milliseconds(3000);
    Retrying r(policy);
    const auto timed_out = base::Make<base::http::TimeoutError>("GET", kRead.url, "Operation timed out", 28);
    r.inner->Answer(503, "", {{"Retry-After", "1"}}).Fail(timed_out);
    const auto result = r.Send();
    EXPECT_EQ(result.error(), timed_out);
    EXPECT_EQ(r.timeouts, (std::vector<milliseconds>{milliseconds(2000), milliseconds(3000)}));
  }
  // A wait cut short: the transport's time-out was not changed yet.
  {
    client::RetryPolicy policy;
    policy.timeout = milliseconds(3000);
    Retrying r(policy);
    r.interrupt = true;
    r.inner->Answer(503).Answer(200);
    EXPECT_TRUE(base::Is<base::http::AbortedError>(r.Send().error()));
    EXPECT_TRUE(r.timeouts.empty());
  }
  // An answer after a retry: the whole time-out again for the next request.
  {
    client::RetryPolicy policy;
    policy.timeout = milliseconds(3000);
    Retrying r(policy);
    r.inner->Answer(502).Answer(200);
    EXPECT_EQ(r.Send()->status_code, 200);
    EXPECT_EQ(r.timeouts, (std::vector<milliseconds>{milliseconds(2500), milliseconds(3000)}));
  }
}

TEST(RetryingTransport, TraceNamesEveryAttemptAndWait) {
  Retrying r;
  r.inner->Answer(503, "", {{"Retry-After", "1"}}).Fail(Closed()).Answer(502);
  const auto result = r.Send();
  ASSERT_TRUE(result) << result.error()->Message();
  EXPECT_EQ(result->status_code, 502);  // the last answer, as it came
  EXPECT_EQ(r.trace->text,
            "Attempt 1 of 3 of GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 failed: the service "
            "answered 503. Sending it again in 1000 ms as the service asks.\n"
            "Attempt 2 of 3 of GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 failed: the connection "
            "closed before any answer (Empty reply from server). Sending it again in 1000 ms.\n"
            "Giving up on GET https://svc.example/v1/ostrel_gateways?version=2020-03-31 after 3 attempts: the service "
            "answered 502.\n");
}

TEST(RetryingTransport, InterruptedWaitEndsTheRequestWithoutSendingAgain) {
  Retrying r;
  r.interrupt = true;
  r.inner->Answer(503).Answer(200);
  const auto result = r.Send();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(base::Is<base::http::AbortedError>(result.error())) << base::MessageOf(result.error());
  EXPECT_EQ(r.inner->requests.size(), 1u);
}

TEST(MaxAttemptsSetting, WholeNumbersFromOneToTenOthersIgnored) {
  const struct {
    std::string value;
    int attempts;
    bool ignored;
  } cases[] = {
      {"", 3, false},   {"1", 1, false},    {"10", 10, false},  {"5", 5, false},  {"007", 7, false},
      {"0", 3, true},   {"11", 3, true},    {"-2", 3, true},    {"+2", 3, true},  {"2.0", 3, true},
      {" 2", 3, true},  {"two", 3, true},   {"99999999999999999999", 3, true},    {"1e1", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.value + "\"");
    const auto setting = client::parseMaxAttempts(c.value);
    EXPECT_EQ(setting.attempts, c.attempts);
    EXPECT_EQ(setting.ignored.has_value(), c.ignored);
    if (c.ignored) {
      EXPECT_EQ(*setting.ignored, c.value);
    }
  }
}

}  // namespace
