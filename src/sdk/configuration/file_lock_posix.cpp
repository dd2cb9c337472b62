#include "sdk/configuration/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "sdk/configuration/file_io.h"

namespace sdk::configuration {

base::Result<FileLock> FileLock::Acquire(const std::string& lock_path, std::chrono::milliseconds wait) {
  // O_NONBLOCK: a FIFO planted in its place must not hang the open.
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return base::Make<PathError>("open", lock_path, errno);
  FileLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return base::Make<PathError>("stat", lock_path, errno);
  if (!S_ISREG(st.st_mode)) return base::Make<PathError>("lock", lock_path, EINVAL);
  // Another user's lock file, held by them, would stall every renewal.
  if (base::ErrorPtr refused = RefuseForeignOwner(fd, "lock", lock_path)) return refused;

  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return base::Make<PathError>("lock", lock_path, errno);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return base::Make<LockTimeoutError>(lock_path, wait);
    // Short first pauses (a renewal under way ends within about one round
    // trip), longer ones later.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing the last descriptor releases the flock
}

}  // namespace sdk::configuration
