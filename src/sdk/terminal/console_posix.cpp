/*
 * Answers both questions by a system call on the descriptor and treats a failed call as no
 * terminal.
 */
#include <sys/ioctl.h>
#include <termios.h>

#include "sdk/terminal/console.h"

namespace sdk::terminal::console {

bool IsTerminal(int fd) {
  struct termios mode;
  return fd >= 0 && ::tcgetattr(fd, &mode) == 0;
}

int Columns(int fd) {
  struct winsize size {};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace sdk::terminal::console
