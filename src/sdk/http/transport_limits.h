// The bounds every HTTP exchange of the plug-in runs under, the service's
// and the token service's alike: connect, keep-alive and TLS handshake
// limits, the overall time-out from the host's setting or
// SKYLOOM_HTTP_TIMEOUT, the idle limit, and the largest answer accepted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/http/transport.h"

namespace sdk::http {

inline constexpr std::chrono::seconds kConnectTimeout{30};
inline constexpr std::chrono::seconds kKeepAlive{30};
inline constexpr std::chrono::seconds kTLSHandshakeTimeout{10};

// Largest answer accepted: a service page holds at most 100 records of well
// under a kilobyte each and a token answer a few kilobytes, so anything
// near this is not a real answer, and buffering and decoding it would cost
// several times its size in memory.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{8} << 20;

// configured_seconds (the host's "HTTPTimeout"), replaced by
// SKYLOOM_HTTP_TIMEOUT (or the legacy CERUVEX_HTTP_TIMEOUT) when that is a
// decimal integer. Zero or less: no overall time-out.
std::chrono::seconds OverallTimeout(int64_t configured_seconds);

// How long a server may stay silent once a request is out:
// SKYLOOM_OX_IDLE_TIMEOUT in whole seconds (0: no limit), else 60 s. Any
// other value is ignored (and kept in `ignored`, for the trace to say so).
inline constexpr std::chrono::seconds kDefaultIdleTimeout{60};
struct IdleTimeoutSetting {
  std::chrono::seconds limit = kDefaultIdleTimeout;
  std::optional<std::string> ignored;
};
IdleTimeoutSetting parseIdleTimeout(const std::string& value);
IdleTimeoutSetting idleTimeoutSetting();

// Transport options with all of the above; certificates verified.
base::http::TransportOptions BoundedTransportOptions(int64_t configured_seconds);

}  // namespace sdk::http
