/*
 * Fixed answers, with no call to the system at run time.
 */
#include "base/system.h"

namespace base {

const char* SystemName() { return "windows"; }

char PathSeparator() { return '\\'; }

}  // namespace base
