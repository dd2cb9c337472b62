#include <cstdlib>

#include "base/display_width.h"

namespace base {

// On Linux there is no console code page; the character type of the locale
// (LC_ALL, else LC_CTYPE, else LANG, as setlocale would choose) stands in for
// it: a Japanese, Korean or Chinese locale means an East Asian terminal.
bool DetectEastAsianMode() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return EastAsianLocale(v);
  }
  return false;
}

}  // namespace base
