// The arithmetic of a transfer's bounds (TransportOptions): which bound has
// run out, and otherwise how long the transfer loop may wait before it must
// look again. Pure: each transport's loop tells where the transfer stands and
// turns a bound that ran out into its failure (failure.h).
#pragma once

#include <chrono>

#include "base/http/failure.h"
#include "base/http/transport.h"

namespace base::http {

// The bounds a transport's loop keeps itself; zero = not kept by the loop
// (none, or the library keeps it).
struct LoopBounds {
  long long connect_ms = 0;
  long long tls_handshake_ms = 0;
  long long overall_ms = 0;
  long long idle_ms = 0;
};

// Where the transfer stands; times are milliseconds since it started, -1 =
// not yet.
struct TransferClock {
  long long now_ms = 0;
  // The request cannot go out yet (name, connection, handshakes): the
  // connect bound still runs.
  bool connecting = false;
  // The TLS handshake bound runs from here until the request can go out.
  long long handshake_from_ms = -1;
  // The request went out, or the last part of the answer came: the idle
  // bound runs from here.
  long long heard_at_ms = -1;
};

enum class Bound { kNone, kOverall, kIdle, kConnect, kHandshake };

struct BoundCheck {
  Bound ran_out = Bound::kNone;
  long long wait_ms = 0;  // when none ran out: at most this long until the next one does
};

// The first bound that has run out, in the order overall, idle, connect,
// handshake; otherwise the wait, no longer than `longest_wait_ms`.
[[nodiscard]] BoundCheck CheckBounds(const LoopBounds& bounds, const TransferClock& clock, long long longest_wait_ms);

// What a bound that ran out says about the failure.
SystemFault FaultOf(Bound bound);

// Whether a time-out struck before any connection stood is the connect
// bound's rather than the overall one's: the connect bound is the shorter
// (or the only) one.
bool ConnectBoundComesFirst(const TransportOptions& options);

long long MillisBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);

}  // namespace base::http
