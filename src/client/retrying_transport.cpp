#include "client/retrying_transport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <utility>

#include "base/format.h"
#include "base/http/abort_wait.h"
#include "base/http/errors.h"
#include "sdk/ceruvex/env.h"
#include "sdk/trace/sanitize.h"

namespace client {
namespace {

using std::chrono::milliseconds;

std::string_view TrimRetryAfter(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool OnlyDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int MonthNumber(const char* name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (std::string_view(name) == kMonths[i]) return i + 1;
  }
  return 0;
}

// The three forms of an HTTP date, all in GMT. Kept in whole seconds: the
// clock's own resolution cannot hold every four-digit year (nanoseconds end
// in 2262).
std::optional<std::chrono::sys_seconds> ParseHTTPDate(const std::string& text,
                                                      std::chrono::system_clock::time_point now) {
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = -1;
  char month[4] = {};
  const int length = static_cast<int>(text.size());
  bool two_digit_year = false;
  if (std::sscanf(text.c_str(), "%*3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d GMT%n", &day, month, &year, &hour,
                  &minute, &second, &used) == 6 &&
      used == length) {
    // Sun, 06 Nov 1994 08:49:37 GMT
  } else if (used = -1; std::sscanf(text.c_str(), "%*[A-Za-z], %2d-%3[A-Za-z]-%2d %2d:%2d:%2d GMT%n", &day, month,
                                    &year, &hour, &minute, &second, &used) == 6 &&
                        used == length) {
    // Sunday, 06-Nov-94 08:49:37 GMT
    two_digit_year = true;
  } else if (used = -1; std::sscanf(text.c_str(), "%*3[A-Za-z] %3[A-Za-z] %2d %2d:%2d:%2d %4d%n", month, &day,
                                    &hour, &minute, &second, &year, &used) == 6 &&
                        used == length) {
    // Sun Nov  6 08:49:37 1994
  } else {
    return std::nullopt;
  }
  const int m = MonthNumber(month);
  if (m == 0 || hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  if (two_digit_year) {
    // The most recent year with these last two digits that is not more than
    // 50 years ahead.
    const int this_year = static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(now)).year());
    year += this_year - this_year % 100;
    if (year > this_year + 50) year -= 100;
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(m)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_seconds(std::chrono::sys_days(date)) + std::chrono::hours(hour) +
         std::chrono::minutes(minute) + std::chrono::seconds(second);
}

bool RetriedStatus(int status) { return status == 429 || status == 502 || status == 503 || status == 504; }

std::string WaitText(milliseconds wait) { return std::to_string(wait.count()) + " ms"; }

double JitterRandom() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace

MaxAttemptsSetting parseMaxAttempts(const std::string& value) {
  MaxAttemptsSetting setting;
  if (value.empty()) return setting;
  // At most two digits after leading zeros: anything longer is out of range.
  std::string_view digits = value;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (OnlyDigits(digits) && digits.size() <= 2) {
    const int n = std::stoi(std::string(digits));
    if (n >= 1 && n <= kMostAttempts) {
      setting.attempts = n;
      return setting;
    }
  }
  setting.ignored = value;
  return setting;
}

MaxAttemptsSetting maxAttemptsSetting() { return parseMaxAttempts(sdk::ceruvex::Getenv("SKYLOOM_OX_MAX_ATTEMPTS")); }

std::optional<milliseconds> ParseRetryAfter(std::string_view value, std::chrono::system_clock::time_point now) {
  // A wait beyond any that anybody would honour stays there, whether asked
  // for in seconds or by a date far ahead.
  constexpr milliseconds kFar = std::chrono::seconds(1000000000);
  value = TrimRetryAfter(value);
  if (OnlyDigits(value)) {
    long long seconds = 0;
    for (char c : value) seconds = std::min<long long>(kFar.count() / 1000, seconds * 10 + (c - '0'));
    return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(seconds));
  }
  const auto when = ParseHTTPDate(std::string(value), now);
  if (!when) return std::nullopt;
  // In milliseconds on both sides, which hold every year a date can name.
  const auto ahead =
      std::chrono::time_point_cast<milliseconds>(*when) - std::chrono::floor<milliseconds>(now);
  if (ahead <= milliseconds(0)) return milliseconds(0);
  return std::min(ahead, kFar);
}

RetryingTransport::RetryingTransport(std::shared_ptr<base::http::RoundTripper> inner, RetryPolicy policy,
                                     std::shared_ptr<sdk::trace::Printer> printer, Sleeper sleep,
                                     Random random, Now now, Elapsed elapsed, AttemptTimeout attempt_timeout)
    : inner_(std::move(inner)),
      policy_(policy),
      printer_(std::move(printer)),
      sleep_(sleep ? std::move(sleep) : Sleeper(base::http::SleepUnlessAborted)),
      random_(random ? std::move(random) : Random(JitterRandom)),
      now_(now ? std::move(now) : Now([] { return std::chrono::system_clock::now(); })),
      elapsed_(elapsed ? std::move(elapsed) : Elapsed([] { return std::chrono::steady_clock::now(); })),
      attempt_timeout_(std::move(attempt_timeout)) {}

sdk::trace::Printer& RetryingTransport::printer() const { return printer_ ? *printer_ : *sdk::trace::Logger(); }

base::Result<base::http::Response> RetryingTransport::RoundTrip(const base::http::Request& request) {
  // Only reads may be sent twice: a write the service carried out but could
  // not confirm would be carried out again.
  if (request.method != "GET" || policy_.max_attempts <= 1) return inner_->RoundTrip(request);

  // The request as the trace names it, made only when a line needs it (the
  // masking compiles patterns; most requests never need it).
  const auto what = [&request] {
    return request.method + " " + sdk::trace::Sanitize(base::http::RedactURL(request.url));
  };
  const bool bounded = policy_.timeout > milliseconds(0);
  const auto deadline = elapsed_() + policy_.timeout;
  // What is left of the time-out; only meaningful when bounded.
  const auto left = [&] { return std::chrono::ceil<milliseconds>(deadline - elapsed_()); };
  // The inner transport's time-out, shortened for an attempt, is given back
  // whole for the requests that follow, however this one ends.
  struct Restore {
    const AttemptTimeout& set;
    milliseconds whole;
    bool shortened = false;
    ~Restore() {
      if (shortened) set(whole);
    }
  } restore{attempt_timeout_, policy_.timeout};

  milliseconds backoff_spent{0};
  for (int attempt = 1;; ++attempt) {
    if (bounded && attempt_timeout_ && attempt > 1) {
      attempt_timeout_(std::clamp(left(), milliseconds(1), policy_.timeout));
      restore.shortened = true;
    }
    auto result = inner_->RoundTrip(request);

    std::string why;
    std::optional<milliseconds> asked;  // the wait a Retry-After asks for
    if (result.ok()) {
      const int status = result->status_code;
      if (!RetriedStatus(status)) return result;
      why = base::Sprintf("the service answered %d", status);
      if (status == 429 || status == 503) {
        if (auto header = base::http::FindHeader(result->headers, "Retry-After")) {
          asked = ParseRetryAfter(*header, now_());
          if (asked && *asked > policy_.longest_retry_after) {
            printer().Println(base::Sprintf("Not sending %s again: the service answered %d and asks to wait %s.",
                                            what(), status, WaitText(*asked)));
            return result;
          }
        }
      }
    } else {
      const auto* closed = base::As<base::http::ConnectionClosedError>(result.error());
      if (!closed) return result;
      why = "the connection closed before any answer (" + closed->detail() + ")";
    }

    if (attempt >= policy_.max_attempts) {
      printer().Println(base::Sprintf("Giving up on %s after %d attempts: %s.", what(), attempt, why));
      return result;
    }

    milliseconds wait{0};
    if (asked) {
      wait = *asked;
    } else {
      // Exponential back-off with jitter (three quarters to five quarters of
      // the nominal wait), the request's back-off waits kept within the
      // budget: each may take at most an equal share of what is left.
      const double nominal =
          static_cast<double>(policy_.first_wait.count()) * static_cast<double>(1LL << std::min(attempt - 1, 20));
      const auto jittered = milliseconds(static_cast<long long>(nominal * (0.75 + 0.5 * random_())));
      const auto left = std::max(milliseconds(0), policy_.wait_budget - backoff_spent);
      const auto share = left / (policy_.max_attempts - attempt);
      wait = std::min(jittered, share);
      backoff_spent += wait;
    }
    if (bounded && left() - wait < policy_.least_attempt_time) {
      printer().Println(
          base::Sprintf("Giving up on %s after %d attempts: %s, and the time-out of %s would run out before "
                        "another attempt.",
                        what(), attempt, why, WaitText(policy_.timeout)));
      return result;
    }
    printer().Println(base::Sprintf("Attempt %d of %d of %s failed: %s. Sending it again in %s%s.", attempt,
                                    policy_.max_attempts, what(), why, WaitText(wait),
                                    asked ? " as the service asks" : ""));
    if (!sleep_(wait)) return base::Make<base::http::AbortedError>(request.method, request.url, "request aborted");
  }
}

}  // namespace client
