#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "base/process_start.h"
#include "base/wide_windows.h"

// The C run-time's wide-character arguments, parsed from the UTF-16 command
// line by the same rules as argv (msvcrt.dll; CommandLineToArgvW would load
// shell32.dll and its dependencies, a noticeable part of a start).
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards, int* start_info);

namespace base {

void PrepareProcess() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  for (int fd = 0; fd <= 2; ++fd) (void)::_setmode(fd, _O_BINARY);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** env = nullptr;
  int new_mode = 0;
  if (::__wgetmainargs(&count, &wide, &env, 0, &new_mode) != 0 || wide == nullptr) {
    // Without the wide form, the C run-time's (ANSI) arguments.
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  return args;
}

}  // namespace base
