#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sdk/terminal/read_line.h"

namespace sdk::terminal {
namespace {

base::ErrorPtr SysError(const char* what) {
  return base::MakeError(std::string(what) + ": " + std::strerror(errno));
}

// The terminal mode to restore when a signal ends the process during a
// hidden read. Written before the handlers are installed and only read by
// them.
struct termios g_saved_mode;
volatile sig_atomic_t g_saved_fd = -1;

extern "C" void RestoreAndExit(int) {
  if (g_saved_fd >= 0) ::tcsetattr(g_saved_fd, TCSANOW, &g_saved_mode);
  ::_exit(2);
}

// Installs the restoring handler for SIGINT and SIGTERM for its lifetime.
class SignalWatch {
 public:
  SignalWatch(int fd, const struct termios& mode) {
    g_saved_mode = mode;
    g_saved_fd = fd;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = RestoreAndExit;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &sa, &old_int_);
    ::sigaction(SIGTERM, &sa, &old_term_);
  }
  ~SignalWatch() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGTERM, &old_term_, nullptr);
    g_saved_fd = -1;
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  struct sigaction old_int_;
  struct sigaction old_term_;
};

// Puts the terminal into a mode and back into the saved one on scope exit.
class ModeGuard {
 public:
  ModeGuard(int fd, const struct termios& saved) : fd_(fd), saved_(saved) {}
  ~ModeGuard() { ::tcsetattr(fd_, TCSANOW, &saved_); }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;

 private:
  int fd_;
  struct termios saved_;
};

}  // namespace

base::Result<std::string> readPassword(Reader& in) {
  const int fd = in.Fd();
  struct termios saved;
  if (fd < 0) return base::MakeError("tcgetattr: not a file");
  if (::tcgetattr(fd, &saved) != 0) return SysError("tcgetattr");

  SignalWatch watch(fd, saved);
  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (::tcsetattr(fd, TCSANOW, &quiet) != 0) return SysError("tcsetattr");
  ModeGuard restore(fd, saved);

  return readHiddenLine(in);
}

}  // namespace sdk::terminal
