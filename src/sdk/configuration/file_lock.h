// An advisory lock between processes of the plug-in, held on a small lock
// file beside the file it guards (for the host file: "config.json.lock").
// Processes that do not take it are not held back: it orders only the
// steps that take it (token renewals), and everything else still follows
// "last writer wins".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/error.h"

namespace sdk::configuration {

// The lock file that guards path.
std::string LockPathFor(const std::string& path);

// Another process held the lock for the whole wait.
class LockTimeoutError : public base::Error {
 public:
  LockTimeoutError(std::string path, std::chrono::milliseconds waited) : path_(std::move(path)), waited_(waited) {}
  // "timed out after 3 s waiting for the lock <path>"
  std::string Message() const override;

 private:
  std::string path_;
  std::chrono::milliseconds waited_;
};

class FileLock {
 public:
  // Opens (creating it owner-only if missing, never through a symbolic link)
  // the regular file lock_path and takes an exclusive lock on it (flock on
  // Linux, LockFileEx on Windows), waiting at
  // most `wait`. A LockTimeoutError when the wait ran out, a PathError when
  // the file cannot be opened or is not a regular file, a RefusedPathError
  // ("lock <path>: belongs to another user (...)") when it is neither the
  // running user's nor root's.
  static base::Result<FileLock> Acquire(const std::string& lock_path, std::chrono::milliseconds wait);

  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Releases the lock; the lock file stays (removing it would let a waiter
  // and a newcomer lock two different files).
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  // The open lock file: a descriptor (Linux) or a HANDLE (Windows); -1 = none.
  std::intptr_t handle_ = -1;
};

}  // namespace sdk::configuration
