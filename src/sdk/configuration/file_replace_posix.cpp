#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/path.h"
#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_replace.h"

namespace sdk::configuration {
namespace {

constexpr char kTemporaryRandomPart[] = "XXXXXX";

std::string RenewalTemporaryPrefix(const std::string& path) { return "." + base::path::Base(path) + ".tmp-renew-"; }

// Removes the temporary files of earlier preparations for path that no
// live replacement holds: a holder keeps an exclusive flock on its file, so
// a file whose lock can be taken belongs to a process that is gone. Only
// regular files of the running user are touched.
void RemoveStaleReplacements(const std::string& dir, const std::string& prefix) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;
  const size_t length = prefix.size() + sizeof kTemporaryRandomPart - 1;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() != length || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string file = dir + "/" + name;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(file.c_str());
    }
    ::close(fd);
  }
  ::closedir(listing);
}


}  // namespace

base::Result<PreparedReplacement> PreparedReplacement::Prepare(const std::string& path, std::uint64_t extra) {
  const std::string dir = base::path::Dir(path);
  const std::string prefix = RenewalTemporaryPrefix(path);
  RemoveStaleReplacements(dir, prefix);

  std::string tmp = dir + "/" + prefix + kTemporaryRandomPart;
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return base::Make<PathError>("write", path, errno);
  PreparedReplacement prepared(path, tmp, fd);
  // Held until the file is closed: tells RemoveStaleReplacements that it is in use.
  (void)::flock(fd, LOCK_EX | LOCK_NB);

  struct stat now {};
  std::uint64_t room = extra;
  if (::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size > 0) {
    room += static_cast<std::uint64_t>(now.st_size);
  }
  if (room > 0) {
    // Blocks taken now cannot be missing later; where the file system has
    // no such call, the C library writes the room out instead.
    const int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(room));
    if (rc != 0) {
      prepared.Abandon();
      return base::Make<PathError>("write", path, rc);
    }
  }
  return prepared;
}

void PreparedReplacement::Abandon() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

base::ErrorPtr PreparedReplacement::Commit(std::string_view data) {
  if (handle_ < 0) return base::Make<PathError>("write", path_, EBADF);
  const int fd = static_cast<int>(handle_);
  auto fail = [&](const char* op, int err) {
    Abandon();
    return base::Make<PathError>(op, path_, err);
  };

  // The path itself, not what a link there points to (as WriteFileAtomic).
  struct stat old {};
  const bool existed = ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const mode_t mode = existed ? (old.st_mode & 0600) : 0600;
  if (::fchmod(fd, mode) != 0) return fail("chmod", errno);

  int err = 0;
  // From the start: the reservation did not move the offset, but nothing
  // here relies on that.
  if (::lseek(fd, 0, SEEK_SET) != 0) return fail("write", errno);
  if (!WriteAll(fd, data, err)) return fail("write", err);
  if (::ftruncate(fd, static_cast<off_t>(data.size())) != 0) return fail("write", errno);
  if (::fsync(fd) != 0) return fail("sync", errno);
  handle_ = -1;
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) return fail("replace", errno);
  tmp_.clear();
  SyncDirectory(base::path::Dir(path_));
  return nullptr;
}

}  // namespace sdk::configuration
