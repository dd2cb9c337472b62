/*
 * Works out the limits for HTTP exchanges and fills them into transport options.
 * BoundedTransportOptions joins fixed constants with the overall time-out and the idle limit, both
 * worked out again at each call. Those two are capped at 2^40 seconds, about 1.1e15 milliseconds,
 * which an int64_t holds easily.
 */
#include "sdk/http/transport_limits.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "sdk/ceruvex/env.h"

namespace sdk::http {
namespace {

// A decimal integer with an optional sign, nothing else.
std::optional<int64_t> ParseDecimal(std::string text) {
  // std::from_chars accepts a minus but no plus, so the plus is removed here: "+5" gives 5, while
  // "+-5" is refused instead of being read as -5.
  if (!text.empty() && text[0] == '+') {
    text.erase(0, 1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // Both checks are needed: "30s" parses as 30 but stops before the end, and a number outside the
  // int64_t range sets ec.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::chrono::seconds OverallTimeout(int64_t configured_seconds) {
  const int64_t seconds =
      ceruvex::EnvWins(ceruvex::EnvHTTPTimeout, [configured_seconds] { return configured_seconds; }, ParseDecimal);
  // Far beyond any sensible value; kept below what milliseconds can hold.
  constexpr int64_t kMaxSeconds = int64_t{1} << 40;
  return std::chrono::seconds(std::min(seconds, kMaxSeconds));
}

IdleTimeoutSetting parseIdleTimeout(const std::string& value) {
  IdleTimeoutSetting setting;
  if (value.empty()) return setting;
  if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    setting.ignored = value;
    return setting;
  }
  // Whole seconds; a value beyond any wait stays there.
  constexpr int64_t kMaxSeconds = int64_t{1} << 40;
  int64_t seconds = 0;
  // Capping after each digit keeps the product at or below 2^40 * 10 + 9, so a digit string of any
  // length cannot overflow.
  for (char c : value) seconds = std::min(kMaxSeconds, seconds * 10 + (c - '0'));
  setting.limit = std::chrono::seconds(seconds);
  return setting;
}

IdleTimeoutSetting idleTimeoutSetting() { return parseIdleTimeout(ceruvex::Getenv("SKYLOOM_OX_IDLE_TIMEOUT")); }

base::http::TransportOptions BoundedTransportOptions(int64_t configured_seconds) {
  base::http::TransportOptions options;
  options.connect_timeout = kConnectTimeout;
  options.keep_alive = kKeepAlive;
  options.tls_handshake_timeout = kTLSHandshakeTimeout;
  const auto timeout = OverallTimeout(configured_seconds);
  // Only the upper end is capped, so zero and negative values become 0 before the conversion; a
  // huge negative count would not fit in milliseconds.
  options.timeout = timeout.count() > 0 ? std::chrono::milliseconds(timeout) : std::chrono::milliseconds(0);
  options.idle_timeout = std::chrono::milliseconds(idleTimeoutSetting().limit);
  options.verify_certificates = true;
  options.max_response_bytes = kMaxAnswerBytes;
  return options;
}

}  // namespace sdk::http
