#include "sdk/terminal/read_line.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdk::terminal {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

base::ErrorPtr SysError(const char* what) { return base::MakeError(std::string(what) + ": " + std::strerror(errno)); }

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

bool isConsole(const Reader& in) {
  const int fd = in.Fd();
  struct termios mode;
  return fd >= 0 && ::tcgetattr(fd, &mode) == 0;
}

base::Result<std::string> readLine(Reader& in) {
  std::string line;
  for (;;) {
    char c = 0;
    auto n = in.Read(&c, 1);
    if (!n.ok()) return n.error();
    if (*n == 0 || c == '\n') break;
    line += c;
  }
  return Trim(line);
}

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

  std::string line;
  for (;;) {
    char c = 0;
    auto n = in.Read(&c, 1);
    if (!n.ok()) {
      if (n.error() == ErrEOF() && !line.empty()) break;
      return n.error();
    }
    if (*n == 0) {
      if (line.empty()) return ErrEOF();
      break;
    }
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

}  // namespace sdk::terminal
