// Small system-call helpers the store's file forms share, Linux or Windows
// (file_calls_posix.cpp, file_calls_windows.cpp). Internal to
// sdk/configuration.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace sdk::configuration {

// Makes a rename in dir durable (the folder's entry flushed); a failure
// here does not undo the rename and is not reported. Linux only: on Windows
// MoveFileExW with MOVEFILE_WRITE_THROUGH returns once the rename is on disk.
void SyncDirectory(const std::string& dir);

// Writes all of data to fd from its current offset, going on after short
// writes and interruptions; false with the error number in err. Linux only.
bool WriteAll(int fd, std::string_view data, int& err);

// The error number PathError reports (and IsPermission tests) for a system
// error code: the code itself on Linux, the matching error number for a
// Win32 error on Windows.
int ErrnoOfSystemError(unsigned long code);

// A PathError "<op> <path>: <reason>" for a system error code.
base::ErrorPtr SystemPathError(const char* op, const std::string& path, unsigned long code);

}  // namespace sdk::configuration
