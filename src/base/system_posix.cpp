/*
 * Fixed answers; the name is chosen when the code is compiled.
 */
#include "base/system.h"

namespace base {

const char* SystemName() {
#if defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

char PathSeparator() { return '/'; }

}  // namespace base
