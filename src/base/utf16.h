// UTF-8 <-> UTF-16, for the Windows forms of file, environment and console
// calls (UTF-8 inside the program, UTF-16 at the Win32 API). Portable, so
// that both directions are tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Bytes that are not valid UTF-8 (see utf8.h) become U+FFFD each.
std::u16string Utf8ToUtf16(std::string_view s);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

// A path as the Win32 file calls take it: UTF-16, with every "/" turned into
// the system's "\\" (the program joins paths with "/"; Windows accepts both,
// but a path shown back to the user, or compared by the system, is then in
// one form).
std::u16string ToWindowsPath(std::string_view utf8_path);

}  // namespace base
