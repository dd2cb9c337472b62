// The plug-in's own translation function, bound once at start-up to the
// start-up locale: the host's configured locale, else the system locale,
// else en_US. Its catalogues are embedded as
// "plugin/i18n/resources/<locale>.all.json" and share the process's
// catalogue store with the SDK's (sdk/i18n/bundle.h).
#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "base/error.h"
#include "plugin/i18n/detection/detection.h"
#include "sdk/i18n/i18n.h"

namespace plugin::i18n {

using Args = sdk::i18n::Args;

// The plug-in's translation function. Until it is bound, T returns the id
// with its placeholders filled from args.
std::string T(const std::string& id);
std::string T(const std::string& id, const Args& args);
// Binds T; an empty function restores the unbound behaviour.
void BindT(sdk::i18n::TranslateFunc f);

// The locales with a plug-in catalogue; the order decides defaultLocaleForLang.
extern const std::vector<std::string> SUPPORTED_LOCALES;

// "plugin", "i18n" and "resources" joined with the platform's separator.
extern const std::string resourcePath;

// Start-up choice of the locale and the function bound to it:
// 1. a non-empty host locale is taken as it stands (no normalisation);
// 2. otherwise, or when the host locale names no catalogue,
//    supportedLocale(DetectLocale()), else defaultLocaleForLang(DetectLanguage()),
//    else en_US.
// The result is meant for BindT.
sdk::i18n::TranslateFunc Init(const std::string& host_locale, const detection::Detector& detector);

// The same, reading the host locale from a configuration store (anything
// with Locale(), such as the host configuration store).
template <class Config>
requires requires(Config& c) {
  { c.Locale() } -> std::convertible_to<std::string>;
}
sdk::i18n::TranslateFunc Init(Config& config, const detection::Detector& detector) {
  return Init(std::string(config.Locale()), detector);
}

// The locale whose catalogue the last Init bound ("" before any).
std::string StartupLocale();

// Loads the locale's plug-in catalogue and binds a function to it.
base::Result<sdk::i18n::TranslateFunc> initWithLocale(const std::string& locale);

// Loads "<resourcePath>/<locale>.all.json" into the catalogue store.
base::ErrorPtr loadFromAsset(const std::string& locale);

// The element of SUPPORTED_LOCALES equal to normailizeLocale(locale) ignoring
// letter case, spelled as in the list ("pt-BR" gives "pt_BR"); else "".
std::string supportedLocale(const std::string& locale);

// The first "-" becomes "_", then lower case ("pt-BR" gives "pt_br").
std::string normailizeLocale(const std::string& locale);

// The first element of SUPPORTED_LOCALES starting with a two-letter language
// ("zh" gives "zh_Hans", "de" gives "de_DE"); "" for anything else.
std::string defaultLocaleForLang(const std::string& language);

}  // namespace plugin::i18n
