#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <random>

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

HANDLE CreateExclusiveFile(const std::string& stem, int hex_digits, DWORD access, SECURITY_ATTRIBUTES* security,
                           std::string& created, DWORD& error) {
  std::random_device random;
  const unsigned mask = hex_digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * hex_digits)) - 1;
  HANDLE handle = INVALID_HANDLE_VALUE;
  error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%0*x", hex_digits, static_cast<unsigned>(random()) & mask);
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
