/*
 * Holds an exclusive lock between processes by opening or creating a lock file and locking its
 * first byte, retrying until a deadline. Acquire checks the kind and owner of the opened handle
 * before its first try, then passes the handle on inside a FileLock. Moving that object moves the
 * ownership, and destroying or overwriting it closes the handle; the file itself stays on disk.
 */
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/owner_only_windows.h"
#include "base/wide_windows.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"

namespace sdk::configuration {
namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

base::Result<FileLock> FileLock::Acquire(const std::string& lock_path, std::chrono::milliseconds wait) {
  base::OwnerOnlySecurity security;
  // A link at the path is opened as itself (and refused below), never followed.
  HANDLE h = ::CreateFileW(base::WindowsPath(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.attributes(), OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    return base::Make<PathError>("open", lock_path, e == ERROR_ACCESS_DENIED ? EACCES : ENOENT);
  }
  // Owns h from here on, so each early return below closes it through the destructor.
  FileLock lock(reinterpret_cast<std::intptr_t>(h));
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return base::Make<PathError>("lock", lock_path, EINVAL);
  }
  // Another user's lock file, held by them, would stall every renewal.
  if (base::ErrorPtr refused = RefuseForeignOwner(reinterpret_cast<std::intptr_t>(h), "lock", lock_path)) {
    return refused;
  }

  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    // One byte at offset 0 is enough, even in an empty file, as Windows can lock a range past the
    // end.
    OVERLAPPED at{};
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return lock;
    if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
      return base::Make<PathError>("lock", lock_path, EIO);
    }
    const auto now = std::chrono::steady_clock::now();
    // Checked only after a failed try, so a wait of zero still makes one attempt.
    if (now >= deadline) return base::Make<LockTimeoutError>(lock_path, wait);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    // Pauses run 2, 4, 8, 16, then 25 ms; with a wait of 10 ms the third is cut to about 4.
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is released before the other one is taken over.
    if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));  // closing the handle releases the lock
}

}  // namespace sdk::configuration
