#include <windows.h>

#include "base/display_width.h"

namespace base {

// The code page the console shows output in; 0 (no console) is not East Asian.
bool DetectEastAsianMode() { return EastAsianCodePage(::GetConsoleOutputCP()); }

}  // namespace base
