// What the stop switch is on every system; the object the transfer loops
// wait on is each system's own (abort_posix.cpp, abort_windows.cpp).
#include "base/http/abort.h"

#include "base/http/abort_switch.h"

namespace base::http {

std::atomic<bool> g_abort_requested{false};

bool AbortRequested() { return g_abort_requested.load(); }

void ClearAbort() {
  g_abort_requested.store(false);
  ResetAbortWaitHandle();
}

}  // namespace base::http
