#include <windows.h>

#include <chrono>
#include <mutex>

#include "base/held_endings.h"
#include "base/signals_held.h"

namespace base {
namespace {

HeldEndings& Endings() {
  static HeldEndings endings;
  return endings;
}

// Windows ends the process about five seconds after a close event reaches
// the handlers; the handler gives the scopes a little less than that.
constexpr std::chrono::milliseconds kCloseGrace{4500};

HeldEndings::Event EventOf(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      return HeldEndings::Event::kInterrupt;
    case CTRL_BREAK_EVENT:
      return HeldEndings::Event::kBreak;
    default:  // close, log-off, shut-down
      return HeldEndings::Event::kClose;
  }
}

BOOL WINAPI OnControl(DWORD type) {
  const HeldEndings::Event event = EventOf(type);
  if (!Endings().Arrived(event)) return FALSE;  // nothing held: the default handling
  if (event == HeldEndings::Event::kClose) {
    // Returning ends the process at once for these events: wait for the
    // scope, whose end then ends the process itself.
    Endings().WaitReleased(kCloseGrace);
  }
  return TRUE;
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] { ::SetConsoleCtrlHandler(OnControl, TRUE); });
}

}  // namespace

struct SignalsHeld::Saved {};

SignalsHeld::SignalsHeld() {
  InstallHandler();
  Endings().Hold();
}

SignalsHeld::~SignalsHeld() {
  if (Endings().Release() != HeldEndings::Event::kNone) {
    // What the default handler does for these events.
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
}

}  // namespace base
