// ASCII-only case folding, for protocol tokens, header names and locale
// names: independent of the process's C locale.
#pragma once

#include <string>
#include <string_view>

namespace base {

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace base
