#include "plugin/i18n/detection/detection.h"

#include <algorithm>
#include <cctype>

#include "base/environment.h"

namespace plugin::i18n::detection {

SystemLocaleDetector::SystemLocaleDetector() : getenv_(base::GetEnv) {}

SystemLocaleDetector::SystemLocaleDetector(Getenv getenv) : getenv_(std::move(getenv)) {}

std::optional<std::string> SystemLocaleDetector::FromVariables() const {
  // The variables that decide the language of messages, strongest first.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = getenv_(name);
    if (value && !value->empty()) return LocaleFromPosix(*value);
  }
  return std::nullopt;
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

std::string LocaleFromWindows(const std::string& name) {
  // language[-script][-region][_sort], e.g. "sr-Latn-RS", "de-DE_phoneb";
  // the invariant locale has the empty name.
  const std::string tag = name.substr(0, name.find('_'));
  std::string language;
  std::string region;
  size_t pos = 0;
  for (int part = 0; pos <= tag.size(); ++part) {
    const size_t end = std::min(tag.find('-', pos), tag.size());
    const std::string sub = tag.substr(pos, end - pos);
    pos = end + 1;
    if (part == 0) {
      language = sub;
    } else if (sub.size() == 2 || (sub.size() == 3 && std::isdigit(static_cast<unsigned char>(sub[0])))) {
      region = sub;  // "BR", or a UN M.49 area such as "419"
      break;
    }
    // A four-letter script subtag ("Hans", "Latn") is skipped.
  }
  if (language.empty()) return "";
  return region.empty() ? language : language + "-" + region;
}

std::string LanguageOf(const std::string& locale) {
  const std::string name = locale.substr(0, locale.find('.'));
  return name.substr(0, name.find_first_of("-_"));
}

}  // namespace plugin::i18n::detection
