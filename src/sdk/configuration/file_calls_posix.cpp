#include <fcntl.h>
#include <unistd.h>

#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_io.h"

namespace sdk::configuration {

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

int ErrnoOfSystemError(unsigned long code) { return static_cast<int>(code); }

base::ErrorPtr SystemPathError(const char* op, const std::string& path, unsigned long code) {
  return base::Make<PathError>(op, path, ErrnoOfSystemError(code));
}

}  // namespace sdk::configuration
