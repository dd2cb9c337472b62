// UTF-8 sequences, checked strictly: no overlong forms, no surrogates,
// nothing beyond U+10FFFF, nothing cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Length (1 to 4) of the valid UTF-8 sequence starting at s[i], with its code
// point in cp; 0 when the bytes there do not form one. i < s.size().
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp);

// Appends the UTF-8 form of the code point cp (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace base
