/*
 * Implements the descriptor streams on POSIX read, write and close, turning failures into errors
 * with the errno text. Calls interrupted by a signal before moving any data are repeated.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sdk/terminal/stream.h"

namespace sdk::terminal {

base::ErrorPtr FdWriter::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      base::ErrorPtr err = base::MakeError(std::string("write: ") + std::strerror(errno));
      // Failure() may run on another thread, hence the lock; later failures do not replace the
      // first.
      std::lock_guard<std::mutex> lock(failure_mu_);
      if (!failure_) failure_ = err;
      return err;
    }
    // A short write of 4 out of 10 bytes leaves 6 for the next pass.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return nullptr;
}

base::ErrorPtr FdWriter::Close() {
  if (!owned_ || fd_ < 0) return nullptr;
  const int fd = fd_;
  // Cleared before closing, so the destructor's Close() cannot close a reused descriptor number.
  fd_ = -1;
  if (::close(fd) != 0) return base::MakeError(std::string("close: ") + std::strerror(errno));
  return nullptr;
}

base::Result<size_t> FdReader::Read(char* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got > 0) return static_cast<size_t>(got);
    if (got == 0) return ErrEOF();
    if (errno == EINTR) continue;
    return base::MakeError(std::string("read: ") + std::strerror(errno));
  }
}

Reader& Stdin() {
  static FdReader in(STDIN_FILENO);
  return in;
}

Writer& Output() {
  static FdWriter out(STDOUT_FILENO);
  return out;
}

Writer& ErrOutput() {
  static FdWriter err(STDERR_FILENO);
  return err;
}

}  // namespace sdk::terminal
