/*
 * Sets up error dialogs and stream modes by system calls, and takes arguments from the process's
 * UTF-16 command line, with argv as the fallback.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "base/process_start.h"
#include "base/wide_windows.h"

namespace base {

void PrepareProcess() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  for (int fd = 0; fd <= 2; ++fd) (void)::_setmode(fd, _O_BINARY);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  // The result is one block, to be freed with LocalFree once each string is narrowed.
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Without the wide form, the C run-time's (ANSI) arguments.
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace base
