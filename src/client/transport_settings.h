// The HTTP transport of the service client: fixed connect, keep-alive and
// TLS handshake bounds, the overall time-out from the host's setting or
// SKYLOOM_HTTP_TIMEOUT, certificate checks unless the host disabled them,
// proxy from the environment, wrapped in the tracing transport.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "base/http/transport.h"
#include "sdk/http/transport_limits.h"

namespace sdk::plugin {
class PluginContext;
}

namespace client {

// The host's HTTP time-out in seconds, replaced by SKYLOOM_HTTP_TIMEOUT
// (or the legacy CERUVEX_HTTP_TIMEOUT) when that is a decimal integer.
// Zero or less: no overall time-out.
std::chrono::seconds getTimeout(sdk::plugin::PluginContext& context);

// Largest service answer accepted (the token service's answers have the same cap).
inline constexpr std::size_t kMaxAnswerBytes = sdk::http::kMaxAnswerBytes;

// The transport options for this context.
base::http::TransportOptions transportOptions(sdk::plugin::PluginContext& context);

// A transport with those options, wrapped in TraceLoggingTransport, and that
// in the RetryingTransport for SKYLOOM_OX_MAX_ATTEMPTS (retrying_transport.h):
// each attempt is traced on its own, and the overall time-out bounds a read
// with all its attempts.
std::shared_ptr<base::http::RoundTripper> newHTTPClient(sdk::plugin::PluginContext& context);

}  // namespace client
