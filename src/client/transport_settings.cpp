#include "client/transport_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/format.h"
#include "client/retrying_transport.h"
#include "sdk/ceruvex/env.h"
#include "sdk/http/trace_logging_transport.h"
#include "sdk/plugin/plugin_context.h"

namespace client {
namespace {

// A decimal integer with an optional sign, nothing else.
std::optional<int64_t> ParseDecimal(std::string text) {
  if (!text.empty() && text[0] == '+') {
    text.erase(0, 1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::chrono::seconds getTimeout(sdk::plugin::PluginContext& context) {
  int64_t seconds = context.HTTPTimeout();
  if (auto env = ParseDecimal(sdk::ceruvex::EnvHTTPTimeout.Get())) seconds = *env;
  // Far beyond any sensible value; kept below what milliseconds can hold.
  constexpr int64_t kMaxSeconds = int64_t{1} << 40;
  return std::chrono::seconds(std::min(seconds, kMaxSeconds));
}

base::http::TransportOptions transportOptions(sdk::plugin::PluginContext& context) {
  base::http::TransportOptions options;
  options.connect_timeout = std::chrono::seconds(30);
  options.keep_alive = std::chrono::seconds(30);
  options.tls_handshake_timeout = std::chrono::seconds(10);
  const auto timeout = getTimeout(context);
  options.timeout = timeout.count() > 0 ? std::chrono::milliseconds(timeout) : std::chrono::milliseconds(0);
  options.verify_certificates = !context.IsSSLDisabled();
  options.max_response_bytes = kMaxAnswerBytes;
  return options;
}

std::shared_ptr<base::http::RoundTripper> newHTTPClient(sdk::plugin::PluginContext& context) {
  auto traced = std::make_shared<sdk::http::TraceLoggingTransport>(
      std::make_shared<base::http::Transport>(transportOptions(context)));
  const MaxAttemptsSetting attempts = maxAttemptsSetting();
  if (attempts.ignored) {
    sdk::trace::Logger()->Println(
        base::Sprintf("SKYLOOM_OX_MAX_ATTEMPTS=%q ignored: a whole number from 1 to 10 is expected; %d attempts "
                      "are made.",
                      *attempts.ignored, attempts.attempts));
  }
  RetryPolicy policy;
  policy.max_attempts = attempts.attempts;
  return std::make_shared<RetryingTransport>(std::move(traced), policy);
}

}  // namespace client
