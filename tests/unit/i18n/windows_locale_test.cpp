// The Windows user locale names, as GetUserDefaultLocaleName gives them, to
// the locale the detector reports and the catalogue the start-up binding
// then takes (supportedLocale, else defaultLocaleForLang, else en_US).
// Built into the Linux and the Windows unit tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "sdk/i18n/bundle.h"

namespace {

// A detector standing for the Windows one with no locale variable set.
class WindowsUserLocale : public plugin::i18n::detection::Detector {
 public:
  explicit WindowsUserLocale(std::string name) : name_(std::move(name)) {}
  std::string DetectLocale() const override { return plugin::i18n::detection::LocaleFromWindows(name_); }
  std::string DetectLanguage() const override { return plugin::i18n::detection::LanguageOf(DetectLocale()); }

 private:
  std::string name_;
};

// The catalogue the start-up binding takes without a host locale.
std::string CatalogueFor(const std::string& windows_name) {
  plugin::i18n::Init("", WindowsUserLocale(windows_name));
  const std::string locale = plugin::i18n::StartupLocale();
  sdk::i18n::DefaultBundle().Clear();
  return locale;
}

TEST(WindowsLocaleTest, UserLocaleNamesToDetectedLocalesAndCatalogues) {
  const struct {
    std::string windows;   // GetUserDefaultLocaleName
    std::string detected;  // DetectLocale
    std::string catalogue;
  } cases[] = {
      {"de-DE", "de-DE", "de_DE"},
      {"de-AT", "de-AT", "de_DE"},
      {"ja-JP", "ja-JP", "ja_JP"},
      {"ko-KR", "ko-KR", "ko_KR"},
      {"pt-BR", "pt-BR", "pt_BR"},
      {"pt-PT", "pt-PT", "pt_BR"},
      {"en-US", "en-US", "en_US"},
      {"en-GB", "en-GB", "en_US"},
      {"es-419", "es-419", "es_ES"},
      {"fr-CA", "fr-CA", "fr_FR"},
      // Chinese goes by the language like every region without a catalogue
      // of its own, as with LANG=zh_TW on Linux: Simplified first.
      {"zh-CN", "zh-CN", "zh_Hans"},
      {"zh-SG", "zh-SG", "zh_Hans"},
      {"zh-TW", "zh-TW", "zh_Hans"},
      {"zh-HK", "zh-HK", "zh_Hans"},
      // Script subtags and sort orders are not part of the locale.
      {"zh-Hans-CN", "zh-CN", "zh_Hans"},
      {"sr-Latn-RS", "sr-RS", "en_US"},
      {"de-DE_phoneb", "de-DE", "de_DE"},
      {"ja-JP_radstr", "ja-JP", "ja_JP"},
      {"nl-NL", "nl-NL", "en_US"},
      {"en", "en", "en_US"},
      {"", "", "en_US"},  // the invariant locale, or none could be read
  };
  for (const auto& c : cases) {
    const std::string detected = plugin::i18n::detection::LocaleFromWindows(c.windows);
    EXPECT_EQ(detected, c.detected) << c.windows;
    EXPECT_EQ(CatalogueFor(c.windows), c.catalogue) << c.windows;
  }
}

}  // namespace
