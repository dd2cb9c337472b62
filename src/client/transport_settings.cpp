/*
 * Builds the transport the client sends its requests through. The host's settings become options
 * for one base transport, which is wrapped for tracing and then for retries, so a request passes
 * the retry layer first, then the tracing layer, then the base transport. Environment values that
 * cannot be used are reported to the trace once, while the client is built, and not per request.
 */
#include "client/transport_settings.h"

#include "base/format.h"
#include "client/retrying_transport.h"
#include "sdk/http/trace_logging_transport.h"
#include "sdk/http/transport_limits.h"
#include "sdk/plugin/plugin_context.h"

namespace client {

std::chrono::seconds getTimeout(sdk::plugin::PluginContext& context) {
  return sdk::http::OverallTimeout(context.HTTPTimeout());
}

base::http::TransportOptions transportOptions(sdk::plugin::PluginContext& context) {
  base::http::TransportOptions options = sdk::http::BoundedTransportOptions(context.HTTPTimeout());
  options.verify_certificates = !context.IsSSLDisabled();
  return options;
}

std::shared_ptr<base::http::RoundTripper> newHTTPClient(sdk::plugin::PluginContext& context) {
  const base::http::TransportOptions options = transportOptions(context);
  auto transport = std::make_shared<base::http::Transport>(options);
  auto traced = std::make_shared<sdk::http::TraceLoggingTransport>(transport);
  const MaxAttemptsSetting attempts = maxAttemptsSetting();
  if (attempts.ignored) {
    sdk::trace::Logger()->Println(
        base::Sprintf("SKYLOOM_OX_MAX_ATTEMPTS=%q ignored: a whole number from 1 to 10 is expected; %d attempts "
                      "are made.",
                      *attempts.ignored, attempts.attempts));
  }
  if (const auto idle = sdk::http::idleTimeoutSetting(); idle.ignored) {
    sdk::trace::Logger()->Println(
        base::Sprintf("SKYLOOM_OX_IDLE_TIMEOUT=%q ignored: a whole number of seconds is expected (0: no limit); "
                      "the limit is %d s.",
                      *idle.ignored, static_cast<int>(idle.limit.count())));
  }
  RetryPolicy policy;
  policy.max_attempts = attempts.attempts;
  // The time-out bounds a read with its retries; each attempt gets what is left.
  policy.timeout = options.timeout;
  // The lambda shares ownership of the base transport because the retry layer holds only the
  // traced wrapper, yet must shorten the time-out beneath it: with 30 s overall and 12 s spent,
  // the next attempt gets 18 s. The five nulls select the process-wide trace printer and the real
  // sleep, random source and clocks.
  return std::make_shared<RetryingTransport>(
      std::move(traced), policy, nullptr, nullptr, nullptr, nullptr, nullptr,
      [transport](std::chrono::milliseconds timeout) { transport->SetTimeout(timeout); });
}

}  // namespace client
