// Wide-character strings of the Win32 API (UTF-16 in wchar_t) from and to
// the program's UTF-8. Windows builds only.
#pragma once

#include <string>
#include <string_view>

#include "base/utf16.h"

namespace base {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 units");

inline std::wstring Widen(std::string_view utf8) {
  const std::u16string u = ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(std::wstring_view wide) {
  const std::u16string u(wide.begin(), wide.end());
  return ToUtf8(u);
}

inline std::wstring WindowsPath(std::string_view utf8_path) {
  const std::u16string u = ToWindowsPath(utf8_path);
  return std::wstring(u.begin(), u.end());
}

}  // namespace base
