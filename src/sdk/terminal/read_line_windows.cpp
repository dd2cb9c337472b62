#include <windows.h>

#include <string>

#include "sdk/terminal/console_windows.h"
#include "sdk/terminal/read_line.h"

namespace sdk::terminal {
namespace {

base::ErrorPtr SystemError(const char* what) {
  return base::MakeError(std::string(what) + ": Windows error " + std::to_string(::GetLastError()));
}

// The console mode to restore when Ctrl-C, Ctrl-Break or a close ends the
// process during a hidden read. Written before the handler is installed and
// only read by it.
HANDLE g_saved_handle = INVALID_HANDLE_VALUE;
DWORD g_saved_mode = 0;

BOOL WINAPI RestoreAndExit(DWORD) {
  if (g_saved_handle != INVALID_HANDLE_VALUE) ::SetConsoleMode(g_saved_handle, g_saved_mode);
  ::ExitProcess(2);
  return TRUE;
}

// Installs the restoring handler for its lifetime. Handlers run last
// installed first, so it comes before any other of the process's.
class ControlWatch {
 public:
  ControlWatch(HANDLE handle, DWORD mode) {
    g_saved_handle = handle;
    g_saved_mode = mode;
    ::SetConsoleCtrlHandler(RestoreAndExit, TRUE);
  }
  ~ControlWatch() {
    ::SetConsoleCtrlHandler(RestoreAndExit, FALSE);
    g_saved_handle = INVALID_HANDLE_VALUE;
  }
  ControlWatch(const ControlWatch&) = delete;
  ControlWatch& operator=(const ControlWatch&) = delete;
};

// Puts the saved console mode back on scope exit.
class ModeGuard {
 public:
  ModeGuard(HANDLE handle, DWORD saved) : handle_(handle), saved_(saved) {}
  ~ModeGuard() { ::SetConsoleMode(handle_, saved_); }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;

 private:
  HANDLE handle_;
  DWORD saved_;
};

}  // namespace

base::Result<std::string> readPassword(Reader& in) {
  const HANDLE handle = console::HandleOf(in.Fd());
  if (handle == INVALID_HANDLE_VALUE) return base::MakeError("GetConsoleMode: not a file");
  DWORD saved = 0;
  if (!::GetConsoleMode(handle, &saved)) return SystemError("GetConsoleMode");

  ControlWatch watch(handle, saved);
  const DWORD quiet =
      (saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
  if (!::SetConsoleMode(handle, quiet)) return SystemError("SetConsoleMode");
  ModeGuard restore(handle, saved);

  console::ConsoleInput input(handle, in.Fd());
  return readHiddenLine(input);
}

}  // namespace sdk::terminal
