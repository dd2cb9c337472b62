/*
 * Turns the descriptor into its system handle and queries the console API; a failed query means no
 * console.
 */
#include "sdk/terminal/console_windows.h"

#include <io.h>
#include <windows.h>

#include "sdk/terminal/console.h"

namespace sdk::terminal::console {

bool IsTerminal(int fd) {
  DWORD mode = 0;
  const HANDLE h = HandleOf(fd);
  return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

int Columns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(h, &info)) return 0;
  // Both window edges are inclusive: Left 0 and Right 119 give 120 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace sdk::terminal::console
