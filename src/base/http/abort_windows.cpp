#include "base/http/abort.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "base/http/abort_switch.h"

namespace base::http {
namespace {

// The manual-reset event the transfer loops wait on; null until made.
std::atomic<HANDLE> g_wake{nullptr};
// Set by the first Ctrl-C or Ctrl-Break once InstallInterruptAbort() ran.
std::atomic<bool> g_interrupted{false};

// Runs on a thread of its own that the system starts for the console event.
// The first Ctrl-C or Ctrl-Break aborts the transfers and is then handled;
// any later one falls through to the default handler, which ends the process
// (one-shot, like SA_RESETHAND on POSIX).
BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  if (g_interrupted.exchange(true)) return FALSE;
  RequestAbort();
  return TRUE;
}

}  // namespace

void RequestAbort() {
  g_abort_requested.store(true);
  if (HANDLE wake = g_wake.load()) ::SetEvent(wake);
}

AbortWaitable AbortWaitHandle() {
  static std::once_flag once;
  std::call_once(once, [] {
    HANDLE wake = ::CreateEventW(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr);
    if (wake == nullptr) return;
    g_wake.store(wake);
    // An abort that came before the event existed must still wake the first wait.
    if (g_abort_requested.load()) ::SetEvent(wake);
  });
  HANDLE wake = g_wake.load();
  return wake != nullptr ? reinterpret_cast<AbortWaitable>(wake) : kNoAbortWaitable;
}

void ResetAbortWaitHandle() {
  HANDLE wake = g_wake.load();
  if (wake == nullptr || g_abort_requested.load()) return;
  ::ResetEvent(wake);
  // An abort requested between the test and the reset must stay visible.
  if (g_abort_requested.load()) ::SetEvent(wake);
}

bool InstallInterruptAbort() {
  AbortWaitHandle();
  g_interrupted.store(false);
  return ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

}  // namespace base::http
