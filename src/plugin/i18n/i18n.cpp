#include "plugin/i18n/i18n.h"

#include <cctype>

#include "base/ascii.h"
#include "base/system.h"
#include "plugin/resources/resources.h"
#include "sdk/i18n/bundle.h"
#include "sdk/i18n/language.h"

namespace plugin::i18n {
namespace {

sdk::i18n::TranslateFunc Unbound() {
  return [](const std::string& id, const Args* args) {
    return args ? sdk::i18n::RenderPlaceholders(id, *args) : id;
  };
}

sdk::i18n::TranslateFunc& Bound() {
  static sdk::i18n::TranslateFunc f = Unbound();
  return f;
}

std::string& Chosen() {
  static std::string locale;
  return locale;
}

// The locale the system names, through the list: the exact locale, else the
// first one of its language, else en_US.
std::string DetectedLocale(const detection::Detector& detector) {
  std::string locale = supportedLocale(detector.DetectLocale());
  if (locale.empty()) locale = defaultLocaleForLang(detector.DetectLanguage());
  if (locale.empty()) locale = "en_US";
  return locale;
}

}  // namespace

std::string T(const std::string& id) { return Bound()(id, nullptr); }
std::string T(const std::string& id, const Args& args) { return Bound()(id, &args); }
void BindT(sdk::i18n::TranslateFunc f) { Bound() = f ? std::move(f) : Unbound(); }

const std::vector<std::string> SUPPORTED_LOCALES = {"en_US", "de_DE", "es_ES", "fr_FR",   "it_IT",
                                                    "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

const std::string resourcePath = std::string("plugin") + base::PathSeparator() + "i18n" + base::PathSeparator() + "resources";

sdk::i18n::TranslateFunc Init(const std::string& host_locale, const detection::Detector& detector) {
  if (!host_locale.empty()) {
    // The host's locale is taken as it stands.
    if (auto f = initWithLocale(host_locale)) {
      Chosen() = host_locale;
      return *f;
    }
    // A host locale that names no catalogue (an unknown one such as xx_YY,
    // or a known one in other letter case such as fr_fr) must not keep the
    // plug-in from starting: fall through to the system's locale, and from
    // there to en_US, as if no locale were configured.
  }
  const std::string locale = DetectedLocale(detector);
  if (auto f = initWithLocale(locale)) {
    Chosen() = locale;
    return *f;
  }
  // Every locale of the detection path has a catalogue; should the build
  // lack it, en_US, and failing that the ids themselves.
  if (auto f = initWithLocale("en_US")) {
    Chosen() = "en_US";
    return *f;
  }
  Chosen() = "";
  return Unbound();
}

std::string StartupLocale() { return Chosen(); }

base::Result<sdk::i18n::TranslateFunc> initWithLocale(const std::string& locale) {
  if (auto err = loadFromAsset(locale)) return err;
  return sdk::i18n::DefaultBundle().Tfunc(sdk::i18n::language::NormalizeTag(locale));
}

base::ErrorPtr loadFromAsset(const std::string& locale) {
  const std::string file_name = locale + ".all.json";
  const std::string name = resourcePath + base::PathSeparator() + file_name;
  if (const auto* compiled = resources::CompiledAsset(name)) {
    return sdk::i18n::DefaultBundle().AddCompiled(file_name, *compiled);
  }
  auto bytes = resources::Asset(name);
  if (!bytes) return bytes.error();
  return sdk::i18n::DefaultBundle().ParseTranslationFileBytes(file_name, *bytes);
}

std::string normailizeLocale(const std::string& locale) {
  std::string out = locale;
  const auto dash = out.find('-');
  if (dash != std::string::npos) out[dash] = '_';
  return base::AsciiLower(out);
}

std::string supportedLocale(const std::string& locale) {
  const std::string normalized = normailizeLocale(locale);
  for (const auto& supported : SUPPORTED_LOCALES) {
    if (base::AsciiLower(supported) == normalized) return supported;
  }
  return "";
}

std::string defaultLocaleForLang(const std::string& language) {
  if (language.empty()) return "";
  const std::string lang = base::AsciiLower(language);
  if (lang.size() != 2) return "";
  for (const auto& supported : SUPPORTED_LOCALES) {
    if (base::AsciiLower(supported.substr(0, 2)) == lang) return supported;
  }
  return "";
}

}  // namespace plugin::i18n
