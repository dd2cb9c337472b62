// Sends a service read again when the answer says the service or the way to
// it is briefly unable to answer: a 429, 502, 503 or 504, or a connection
// closed or reset before any byte of the answer came. Only GET requests are
// sent again; everything else passes through exactly once.
//
// Between attempts it waits with exponential back-off and jitter, starting
// near half a second, the back-off waits of one request staying within a
// budget of 3 s together. A Retry-After on a 429 or 503 (seconds or an HTTP
// date) sets the wait instead when it asks for 10 s or less; when it asks for
// more, the answer is returned at once, as if no retry were made.
//
// The overall time-out, when there is one, bounds the read with all its
// attempts and waits: no attempt is made that would start after it ran out
// (or with less than a tenth of a second of it left), and each attempt's own
// transport time-out is what is left of it, so the read ends when the
// time-out does, an attempt cut short failing as a timed-out request.
//
// When the last attempt fails, its answer or error is returned unchanged, so
// the caller reports it exactly as a single failure. The trace gets one line
// before each retry (attempt, wait, why) and one when it gives up; each
// attempt itself goes through the inner transport, whose trace dumps show it.
//
// A wait ends early when the process asks every transfer to stop
// (base/http/abort.h): the request then fails with an AbortedError. With the
// default SIGINT disposition, Ctrl-C ends the process during a wait at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/http/transport.h"
#include "sdk/trace/printer.h"

namespace client {

struct RetryPolicy {
  // Attempts in all, the first one included; 1 sends every request once.
  int max_attempts = 3;
  // The wait before the first retry, before jitter; each later one doubles.
  std::chrono::milliseconds first_wait{500};
  // The back-off waits of one request together never exceed this.
  std::chrono::milliseconds wait_budget{3000};
  // The longest Retry-After honoured; a longer one means no retry.
  std::chrono::seconds longest_retry_after{10};
  // The overall time-out of one read, its attempts and waits together.
  // Zero: none.
  std::chrono::milliseconds timeout{0};
  // No attempt is sent with less of the time-out left than this.
  std::chrono::milliseconds least_attempt_time{100};
};

// Attempts allowed by SKYLOOM_OX_MAX_ATTEMPTS: a whole number from 1 to 10.
inline constexpr int kDefaultMaxAttempts = 3;
inline constexpr int kMostAttempts = 10;

struct MaxAttemptsSetting {
  int attempts = kDefaultMaxAttempts;
  // The variable's value when it was set but not a whole number from 1 to 10
  // (and therefore ignored).
  std::optional<std::string> ignored;
};

// Reads SKYLOOM_OX_MAX_ATTEMPTS; unset or empty gives the default.
MaxAttemptsSetting maxAttemptsSetting();
MaxAttemptsSetting parseMaxAttempts(const std::string& value);

// The wait a Retry-After value asks for, as of now: a number of seconds, or
// an HTTP date (IMF-fixdate, RFC 850 or asctime form; a date in the past asks
// for no wait). Nothing for any other value.
std::optional<std::chrono::milliseconds> ParseRetryAfter(std::string_view value,
                                                         std::chrono::system_clock::time_point now);

class RetryingTransport final : public base::http::RoundTripper {
 public:
  // Waits for the given time; false when the wait was cut short.
  using Sleeper = std::function<bool(std::chrono::milliseconds)>;
  // A number in [0, 1) for the jitter.
  using Random = std::function<double()>;
  using Now = std::function<std::chrono::system_clock::time_point()>;
  // The time on a clock that only moves forward, for the time-out.
  using Elapsed = std::function<std::chrono::steady_clock::time_point()>;
  // Sets the inner transport's own time-out for the attempts that follow;
  // zero means none, as in base::http::TransportOptions.
  using AttemptTimeout = std::function<void(std::chrono::milliseconds)>;

  // printer: where the retry lines go; null means the process-wide trace
  // printer at each round trip. sleep, random, now, elapsed: null for the
  // real ones. attempt_timeout: null when the inner transport's time-out
  // cannot be changed (attempts then keep their own whole time-out).
  RetryingTransport(std::shared_ptr<base::http::RoundTripper> inner, RetryPolicy policy,
                    std::shared_ptr<sdk::trace::Printer> printer = nullptr, Sleeper sleep = nullptr,
                    Random random = nullptr, Now now = nullptr, Elapsed elapsed = nullptr,
                    AttemptTimeout attempt_timeout = nullptr);

  base::Result<base::http::Response> RoundTrip(const base::http::Request& request) override;

  const RetryPolicy& policy() const { return policy_; }
  base::http::RoundTripper& Inner() const { return *inner_; }

 private:
  sdk::trace::Printer& printer() const;

  std::shared_ptr<base::http::RoundTripper> inner_;
  RetryPolicy policy_;
  std::shared_ptr<sdk::trace::Printer> printer_;
  Sleeper sleep_;
  Random random_;
  Now now_;
  Elapsed elapsed_;
  AttemptTimeout attempt_timeout_;
};

}  // namespace client
