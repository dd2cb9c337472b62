#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "base/environment.h"
#include "base/wide_windows.h"

namespace base {

// The C run-time's wide environment: it is the one _wputenv_s changes, and
// the one programs started with it (and _wspawn) receive.
std::optional<std::string> GetEnv(const char* name) {
  const wchar_t* v = ::_wgetenv(Widen(name).c_str());
  if (v == nullptr) return std::nullopt;
  return Narrow(v);
}

ErrorPtr SetEnv(const std::string& name, const std::string& value) {
  // An empty value would remove the variable; Windows cannot hold one that is
  // set and empty.
  if (const errno_t e = ::_wputenv_s(Widen(name).c_str(), Widen(value).c_str()); e != 0) {
    return MakeError("setenv " + name + ": " + std::strerror(e));
  }
  return nullptr;
}

}  // namespace base
