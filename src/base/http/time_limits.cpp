/*
 * Turns a transfer's clock readings into either the bound that ran out or a wait capped by the
 * nearest remaining one, and maps bounds to failures; it keeps no state between calls.
 */
#include "base/http/time_limits.h"

#include <algorithm>

namespace base::http {

BoundCheck CheckBounds(const LoopBounds& bounds, const TransferClock& clock, long long longest_wait_ms) {
  BoundCheck check;
  check.wait_ms = longest_wait_ms;
  // Time left on one bound that started counting at `from`; false when it ran out.
  const auto keep = [&](long long bound_ms, long long from_ms, Bound which) {
    // With a bound of 10000 counted from 2000, 500 is left at 11500; at 12000 exactly 0 is left,
    // which already counts as run out.
    const long long left = from_ms + bound_ms - clock.now_ms;
    if (left <= 0) {
      check.ran_out = which;
      return false;
    }
    check.wait_ms = std::min(check.wait_ms, left);
    return true;
  };
  if (bounds.overall_ms > 0 && !keep(bounds.overall_ms, 0, Bound::kOverall)) return check;
  // Until heard_at_ms is set, -1 skips this bound, so a slow connect is not taken for a silent
  // server.
  if (bounds.idle_ms > 0 && clock.heard_at_ms >= 0 && !keep(bounds.idle_ms, clock.heard_at_ms, Bound::kIdle)) {
    return check;
  }
  if (bounds.connect_ms > 0 && clock.connecting && !keep(bounds.connect_ms, 0, Bound::kConnect)) return check;
  if (bounds.tls_handshake_ms > 0 && clock.handshake_from_ms >= 0 &&
      !keep(bounds.tls_handshake_ms, clock.handshake_from_ms, Bound::kHandshake)) {
    return check;
  }
  return check;
}

SystemFault FaultOf(Bound bound) {
  switch (bound) {
    case Bound::kOverall:
      return SystemFault::kTimeout;
    case Bound::kIdle:
      return SystemFault::kIdleTimeout;
    case Bound::kConnect:
      return SystemFault::kConnectTimeout;
    case Bound::kHandshake:
      return SystemFault::kHandshakeTimeout;
    case Bound::kNone:
      break;
  }
  return SystemFault::kOther;
}

bool ConnectBoundComesFirst(const TransportOptions& options) {
  // Equal limits count as the overall time-out's, since the comparison is strict.
  return options.timeout.count() <= 0 || options.timeout > options.connect_timeout;
}

long long MillisBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  // The cast truncates toward zero: 1.9 ms gives 1.
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace base::http
