// The user's locale as the operating system gives it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plugin::i18n::detection {

class Detector {
 public:
  virtual ~Detector() = default;
  // The language part of the locale ("de" for "de-AT"), or "".
  virtual std::string DetectLanguage() const = 0;
  // The locale with "-" between language and region ("de-AT", "pt-BR",
  // "zh-CN"), or "" when it cannot be determined.
  virtual std::string DetectLocale() const = 0;
};

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides, without its
// codeset and modifier ("de_AT.UTF-8" gives "de-AT"; "C" and "POSIX" give "").
// When none is set: on POSIX systems (detection_posix.cpp) the locale is "";
// on Windows (detection_windows.cpp) it is the user's default locale
// (GetUserDefaultLocaleName) in the same form, LocaleFromWindows.
class SystemLocaleDetector : public Detector {
 public:
  // A variable's value, nullopt when it is not set.
  using Getenv = std::function<std::optional<std::string>(const char*)>;
  // Reads the process environment (base/environment.h).
  SystemLocaleDetector();
  explicit SystemLocaleDetector(Getenv getenv);

  std::string DetectLanguage() const override;
  std::string DetectLocale() const override;

 private:
  // The locale the variables name; nullopt when none of them is set.
  std::optional<std::string> FromVariables() const;

  Getenv getenv_;
};

// The locale named by a POSIX locale value ("de_AT.UTF-8@euro" -> "de-AT"),
// or "" for "C", "POSIX" and the empty text.
std::string LocaleFromPosix(const std::string& value);

// The locale of a Windows locale name in the form above: language and
// region ("pt-BR"), the script subtag and the sort order dropped
// ("sr-Latn-RS" gives "sr-RS", "zh-Hans-CN" "zh-CN", "de-DE_phoneb" "de-DE");
// "" for the empty (invariant) name.
std::string LocaleFromWindows(const std::string& name);

// The language of a locale name: the text before the first "-" or "_",
// after dropping anything from the first ".".
std::string LanguageOf(const std::string& locale);

}  // namespace plugin::i18n::detection
