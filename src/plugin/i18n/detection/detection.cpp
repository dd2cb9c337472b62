#include "plugin/i18n/detection/detection.h"

#include <cstdlib>

namespace plugin::i18n::detection {

SystemLocaleDetector::SystemLocaleDetector() : getenv_([](const char* name) { return std::getenv(name); }) {}

SystemLocaleDetector::SystemLocaleDetector(Getenv getenv) : getenv_(std::move(getenv)) {}

std::string SystemLocaleDetector::DetectLocale() const {
  // The variables that decide the language of messages, strongest first.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv_(name);
    if (value != nullptr && *value != '\0') return LocaleFromPosix(value);
  }
  return "";
}

std::string SystemLocaleDetector::DetectLanguage() const { return LanguageOf(DetectLocale()); }

std::string LocaleFromPosix(const std::string& value) {
  // language[_territory][.codeset][@modifier]
  std::string locale = value.substr(0, value.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return "";
  for (char& c : locale) {
    if (c == '_') c = '-';
  }
  return locale;
}

std::string LanguageOf(const std::string& locale) {
  const std::string name = locale.substr(0, locale.find('.'));
  return name.substr(0, name.find_first_of("-_"));
}

}  // namespace plugin::i18n::detection
