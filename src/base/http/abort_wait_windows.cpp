#include "base/http/abort_wait.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "base/http/abort.h"

namespace base::http {

bool SleepUnlessAborted(std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  const AbortWaitable wake = AbortWaitHandle();
  for (;;) {
    if (AbortRequested()) return false;
    const auto now = Clock::now();
    if (now >= deadline) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (wake == kNoAbortWaitable) {
      // No event: look at the switch now and then.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
      continue;
    }
    // INFINITE is all ones, so a wait is at most one step below it.
    const auto ms = static_cast<DWORD>(std::min<long long>(left.count(), INFINITE - 1));
    if (::WaitForSingleObject(reinterpret_cast<HANDLE>(wake), ms) == WAIT_OBJECT_0 && !AbortRequested()) {
      ResetAbortWaitHandle();
    }
  }
}

}  // namespace base::http
