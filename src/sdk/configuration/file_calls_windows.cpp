#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "base/wide_windows.h"
#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_calls_windows.h"
#include "sdk/configuration/file_io.h"

namespace sdk::configuration {

int ErrnoOfSystemError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

namespace {

// Another value at every call, for the names of new files. A name need only
// be one the folder does not hold yet (CREATE_NEW refuses one that is taken,
// and another is tried), so the performance counter, the process and thread
// and a count of the calls, mixed as splitmix64 mixes, are enough. Not
// std::random_device: it goes through the C run-time's rand_s, which loads
// advapi32 for its random numbers, and every start that writes a
// configuration file would load it.
std::uint64_t NameNoise() {
  static std::atomic<std::uint64_t> calls{0};
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  std::uint64_t x = static_cast<std::uint64_t>(counter.QuadPart) ^
                    (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetCurrentThreadId();
  x += (calls.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

HANDLE CreateExclusiveFile(const std::string& stem, int hex_digits, DWORD access, SECURITY_ATTRIBUTES* security,
                           std::string& created, DWORD& error) {
  const unsigned mask = hex_digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * hex_digits)) - 1;
  HANDLE handle = INVALID_HANDLE_VALUE;
  error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%0*x", hex_digits, static_cast<unsigned>(NameNoise()) & mask);
    created = stem + suffix;
    handle = ::CreateFileW(base::WindowsPath(created).c_str(), access, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = ::GetLastError();
  }
  return handle;
}

base::ErrorPtr SystemPathError(const char* op, const std::string& path, unsigned long code) {
  return base::Make<PathError>(op, path, ErrnoOfSystemError(code));
}

}  // namespace sdk::configuration
