#include <windows.h>

#include <string>

#include "base/utf16.h"
#include "plugin/i18n/detection/detection.h"

namespace plugin::i18n::detection {
namespace {

// The user's default locale name ("de-DE"), "" when it cannot be read.
std::string UserLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const int n = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (n <= 1) return "";
  base::Utf16ToUtf8 utf8;
  return utf8.Convert(std::u16string(name, name + n - 1)) + utf8.Finish();
}

}  // namespace

// The variables first, as on other systems (a POSIX-style shell sets them);
// else the locale the user chose in Windows.
std::string SystemLocaleDetector::DetectLocale() const {
  if (std::optional<std::string> locale = FromVariables()) return *locale;
  return LocaleFromWindows(UserLocaleName());
}

}  // namespace plugin::i18n::detection
