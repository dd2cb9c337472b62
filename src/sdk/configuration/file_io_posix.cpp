#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/signals_held.h"

namespace sdk::configuration {
namespace {

// Closes a descriptor on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  // Closes now; the error number of a failed close, else 0.
  int reset() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

base::ErrorPtr Fail(const char* op, const std::string& path, int err) {
  return base::Make<PathError>(op, path, err);
}

// The user a file must belong to: the running one, or root, who can change
// any file anyway.
bool OwnedByUsOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

base::ErrorPtr ForeignOwner(const std::string& op, const std::string& path, const struct stat& st) {
  return base::Make<RefusedPathError>(
      path, op + " " + path + ": belongs to another user (uid " + std::to_string(st.st_uid) + ")");
}

// The temporary files of WriteFileAtomic for path: ".<name>.tmp-" and the
// six characters mkostemp puts in place of XXXXXX.
std::string TemporaryPrefix(const std::string& path) { return "." + base::path::Base(path) + ".tmp-"; }
constexpr size_t kTemporarySuffixLength = 6;

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the temporary files of earlier saves of path that were killed
// before their rename. A file is taken for such a leftover only when it is
// older than kStaleTemporaryAge, is a regular file of the running user, and
// its lock can be taken: a running save holds the lock on its temporary file
// from just after creating it until after the rename (the age covers the
// moment between the two). Best effort: what cannot be removed stays.
void RemoveStaleTemporaries(const std::string& dir, const std::string& path, const std::string& own) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;
  const std::string prefix = TemporaryPrefix(path);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name, prefix)) continue;
    const std::string full = dir + "/" + name;
    if (full == own) continue;
    Fd fd(::openat(::dirfd(listing), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime < kStaleTemporaryAge.count()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the same file under that name (not replaced since it was opened).
    struct stat named {};
    if (::fstatat(::dirfd(listing), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != st.st_ino ||
        named.st_dev != st.st_dev) {
      continue;
    }
    (void)::unlinkat(::dirfd(listing), name.c_str(), 0);
  }
  ::closedir(listing);
}


}  // namespace

base::Result<std::string> ReadFile(const std::string& path) {
  // Without blocking: opening a FIFO for reading would wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const auto not_regular = [&] {
    return base::Make<RefusedPathError>(path, "read " + path + ": not a regular file");
  };
  struct stat st {};
  if (fd.get() < 0) {
    const int err = errno;
    // A socket, or a device without its hardware, cannot be opened at all.
    if (err != ENOENT && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return not_regular();
    return Fail("open", path, err);
  }
  if (::fstat(fd.get(), &st) != 0) return Fail("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return not_regular();
  // Whoever may put a file in the directory must not choose what is read
  // from it.
  if (!OwnedByUsOrRoot(st)) return ForeignOwner("read", path, st);
  const auto too_large = [&] {
    return base::Make<RefusedPathError>(
        path, "read " + path + ": larger than " + std::to_string(kMaxConfigFileSize >> 20) + " MiB");
  };
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxConfigFileSize) return too_large();
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read", path, errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Grown since the status was taken.
    if (out.size() > kMaxConfigFileSize) return too_large();
  }
  return out;
}

base::ErrorPtr RefuseForeignOwner(std::intptr_t handle, const std::string& op, const std::string& path) {
  struct stat st {};
  if (::fstat(static_cast<int>(handle), &st) != 0 || OwnedByUsOrRoot(st)) return nullptr;
  return ForeignOwner(op, path, st);
}

base::ErrorPtr RefuseForeignPath(const std::string& path, const std::string& op) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || OwnedByUsOrRoot(st)) return nullptr;
  return ForeignOwner(op, path, st);
}

bool HoldsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

base::ErrorPtr MkdirAll(const std::string& dir, mode_t mode) {
  const std::string clean = base::path::Clean(dir);
  // Every prefix that ends before a separator, then the whole path.
  std::vector<std::string> prefixes;
  for (size_t i = 1; i < clean.size(); ++i) {
    if (clean[i] == '/') prefixes.push_back(clean.substr(0, i));
  }
  prefixes.push_back(clean);
  for (const auto& p : prefixes) {
    if (p == "." || p == "..") continue;
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Fail("mkdir", p, ENOTDIR);
      continue;
    }
    if (::mkdir(p.c_str(), mode) != 0 && errno != EEXIST) return Fail("mkdir", p, errno);
  }
  return nullptr;
}

base::ErrorPtr CheckDirectory(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return Fail("stat", dir, errno);
  if ((st.st_mode & S_IWOTH) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return base::Make<RefusedPathError>(
        dir, "directory " + dir + " is writable by every user (mode " + mode + ")");
  }
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    return base::Make<RefusedPathError>(
        dir, "directory " + dir + " belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  }
  return nullptr;
}

base::ErrorPtr WriteFileAtomic(const std::string& path, std::string_view data, bool keep_existing) {
  const std::string dir = base::path::Dir(path);

  // The path itself, not what a link there points to: the rename below
  // replaces a link, and a link's target says nothing about the new file.
  struct stat old {};
  const bool existed = keep_existing && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Tightening only: nobody but the owner, and the owner no more than before.
  const mode_t mode = existed ? (old.st_mode & 0600) : 0600;

  // From the temporary file's creation to the rename, an interruption would
  // leave the temporary file behind and the old content in place.
  const base::SignalsHeld held;
  // Created exclusively (O_CREAT|O_EXCL): a name that already exists, a
  // planted link included, is never opened. The new file belongs to the
  // running user.
  std::string tmp = dir + "/" + TemporaryPrefix(path) + "XXXXXX";
  Fd fd(::mkostemp(tmp.data(), O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return Fail("write", path, errno);
  // Held until the rename: another save does not take the file for a
  // leftover of a killed one while this one is still writing it.
  (void)::flock(fd.get(), LOCK_EX | LOCK_NB);

  auto abandon = [&](const char* op, int err) {
    fd.reset();
    ::unlink(tmp.c_str());
    return Fail(op, path, err);
  };

  if (::fchmod(fd.get(), mode) != 0) return abandon("chmod", errno);
  int err = 0;
  if (!WriteAll(fd.get(), data, err)) return abandon("write", err);
  if (::fsync(fd.get()) != 0) return abandon("sync", errno);
  // Renamed while still open, so that the lock covers the whole save; the
  // content is on disk already (fsync), so a failing close loses nothing.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    fd.reset();
    ::unlink(tmp.c_str());
    return Fail("replace", path, e);
  }
  fd.reset();
  SyncDirectory(dir);
  RemoveStaleTemporaries(dir, path, tmp);
  return nullptr;
}

base::Result<int> OpenForAppending(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fail("open", path, errno);
  // Another user's file (in a directory others may write to, one they put
  // there for this run to append its trace to): never written to.
  if (base::ErrorPtr refused = RefuseForeignOwner(fd, "open", path)) {
    ::close(fd);
    return refused;
  }
  return fd;
}

}  // namespace sdk::configuration
