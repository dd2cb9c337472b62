// Writing bytes into generated C++ sources, for the build-time tools (the
// catalogue compiler and the metadata generator).
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace tools {

// ISO C++ promises string literals of this length; -Wpedantic holds us to it.
inline constexpr std::size_t kMaxLiteral = 65535;

// A C++ string literal of text, in lines of about 100 source characters.
inline void StringLiteral(std::ostream& out, std::string_view text) {
  out << "\n    \"";
  std::size_t line = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\' || b == '?') {
      out << '\\' << c;
      line += 2;
    } else if (b >= 0x20 && b < 0x7f) {
      out << c;
      ++line;
    } else {
      // Always three octal digits, so a digit after it stays itself.
      out << '\\' << static_cast<char>('0' + (b >> 6)) << static_cast<char>('0' + ((b >> 3) & 7))
          << static_cast<char>('0' + (b & 7));
      line += 4;
    }
    if (line >= 100) {
      out << "\"\n    \"";
      line = 0;
    }
  }
  out << '"';
}

}  // namespace tools
