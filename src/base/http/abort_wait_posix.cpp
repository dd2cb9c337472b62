/*
 * Sleeps until a deadline while watching the stop switch: each turn of the loop checks the switch
 * first, then the clock, then blocks on the wake-up pipe or, without one, naps briefly.
 */
#include "base/http/abort_wait.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "base/http/abort.h"

namespace base::http {

bool SleepUnlessAborted(std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  const AbortWaitable wake = AbortWaitHandle();
  const int wake_fd = wake == kNoAbortWaitable ? -1 : static_cast<int>(wake);
  for (;;) {
    if (AbortRequested()) return false;
    const auto now = Clock::now();
    if (now >= deadline) return true;
    // Rounded up: with 0.4 ms left, rounding down would give poll a time-out of 0 and spin until
    // the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (wake_fd < 0) {
      // No wake-up pipe: look at the switch now and then.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
      continue;
    }
    struct pollfd p {wake_fd, POLLIN, 0};
    const auto ms = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
    // An interrupted poll just goes round again.
    if (::poll(&p, 1, ms) > 0 && !AbortRequested()) ResetAbortWaitHandle();
  }
}

}  // namespace base::http
