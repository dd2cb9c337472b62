// Windows only (included by the *_windows.cpp files of the console layer):
// the system handle behind a C run-time descriptor.
#pragma once

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/utf16.h"
#include "sdk/terminal/stream.h"

namespace sdk::terminal::console {

// INVALID_HANDLE_VALUE for a negative or closed descriptor. The C run-time
// reports the standard descriptors of a process without streams as -2.
// Standard descriptors are taken from the process's standard handles, which
// the run-time keeps in step with them, so that no run-time check of a
// descriptor it never opened can end the process.
inline HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  if (fd <= 2) {
    const HANDLE h = ::GetStdHandle(fd == 0   ? STD_INPUT_HANDLE
                                    : fd == 1 ? STD_OUTPUT_HANDLE
                                              : STD_ERROR_HANDLE);
    return h == nullptr ? INVALID_HANDLE_VALUE : h;
  }
  const intptr_t h = ::_get_osfhandle(fd);
  if (h == -1 || h == -2) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(h);
}

// Reads a console's input as UTF-16 (ReadConsoleW) and gives it as UTF-8.
// Ctrl-Z typed at the start of a line is the end of input, as the C
// run-time has it. (stream_windows.cpp)
class ConsoleInput final : public Reader {
 public:
  ConsoleInput(HANDLE handle, int fd) : handle_(handle), fd_(fd) {}
  base::Result<size_t> Read(char* buf, size_t n) override;
  int Fd() const override { return fd_; }

 private:
  HANDLE handle_;
  int fd_;
  bool ended_ = false;
  bool at_line_start_ = true;
  std::string pending_;  // read from the console, not yet given out
  base::Utf16ToUtf8 utf8_;
};

}  // namespace sdk::terminal::console
