/*
 * Provides the Linux forms of the shared file helpers: flushing a directory, writing a whole
 * buffer, and building errors from system codes.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_io.h"

namespace sdk::configuration {

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool WriteAll(int fd, std::string_view data, int& err) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      // A signal came before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // After 3 of 10 bytes the next call starts at offset 3 and asks for 7.
    done += static_cast<size_t>(n);
  }
  return true;
}

int ErrnoOfSystemError(unsigned long code) { return static_cast<int>(code); }

base::ErrorPtr SystemPathError(const char* op, const std::string& path, unsigned long code) {
  return base::Make<PathError>(op, path, ErrnoOfSystemError(code));
}

}  // namespace sdk::configuration
