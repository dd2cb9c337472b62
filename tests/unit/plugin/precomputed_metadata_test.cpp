// The metadata documents the build encoded, one per plug-in catalogue, held
// to what this program's own encoder makes of the record at run time in the
// same start-up state. Portable: the Windows test program and the
// cross-builds' unit tests (under qemu-user) run it too, so a document made
// by the build machine's generator is checked against the target's encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "plugin/metadata/catalogue.h"
#include "plugin/metadata/documents.h"
#include "plugin/ostrel_cli_plugin.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin.h"

namespace {

using plugin::metadata::FindPrecomputedDocument;
using plugin::metadata::PrecomputedDocuments;

class FixedLocaleDetector : public plugin::i18n::detection::Detector {
 public:
  FixedLocaleDetector(std::string locale, std::string language)
      : locale_(std::move(locale)), language_(std::move(language)) {}
  std::string DetectLanguage() const override { return language_; }
  std::string DetectLocale() const override { return locale_; }

 private:
  std::string locale_, language_;
};

// Each case starts as the program does: an empty catalogue store, the SDK's
// T in en_US, the plug-in's T bound by Init, the catalogue built with it.
class PrecomputedMetadata : public ::testing::Test {
 protected:
  void SetUp() override { sdk::i18n::DefaultBundle().Clear(); }
  void TearDown() override {
    plugin::i18n::BindT(nullptr);
    sdk::i18n::BindT(nullptr);
    sdk::i18n::DefaultBundle().Clear();
    plugin::metadata::InitCatalogue();
  }

  static void StartUp(const std::string& host_locale, const FixedLocaleDetector& system) {
    sdk::i18n::DefaultBundle().Clear();
    sdk::i18n::Init();
    plugin::i18n::BindT(plugin::i18n::Init(host_locale, system));
    plugin::metadata::InitCatalogue();
  }

  // What the entry encodes when no document is ready.
  static std::string EncodedNow(plugin::OstrelCliPlugin& p) {
    sdk::plugin::PluginMetadata m = p.GetMetadata();
    sdk::plugin::StampSDKVersion(m);
    return sdk::plugin::EncodeMetadata(m);
  }
};

// One document for each of the ten locales, in the order the lookup needs.
TEST_F(PrecomputedMetadata, EverySupportedLocaleHasOneDocument) {
  std::vector<std::string> have;
  for (const auto& d : PrecomputedDocuments()) have.emplace_back(d.locale);
  EXPECT_TRUE(std::is_sorted(have.begin(), have.end()));
  EXPECT_EQ(std::adjacent_find(have.begin(), have.end()), have.end());
  std::vector<std::string> want = plugin::i18n::SUPPORTED_LOCALES;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(have, want);
}

// The heart of it: for every locale the build made a document for, the bytes
// are the run-time encoder's of the record translated in that locale, with
// the SDK version stamped; and the documents of two locales are not one
// text (a generator that ignored the locale would make them all en_US).
TEST_F(PrecomputedMetadata, EachDocumentIsTheRunTimeEncoding) {
  ASSERT_FALSE(PrecomputedDocuments().empty());
  const FixedLocaleDetector no_system("", "");
  plugin::OstrelCliPlugin p;
  std::string en_us;
  for (const auto& d : PrecomputedDocuments()) {
    const std::string locale(d.locale);
    SCOPED_TRACE(locale);
    StartUp(locale, no_system);
    ASSERT_EQ(plugin::i18n::StartupLocale(), locale);
    const std::string now = EncodedNow(p);
    EXPECT_EQ(d.document, now);
    if (locale == "en_US") en_us = now;
  }
  ASSERT_FALSE(en_us.empty());
  for (const auto& d : PrecomputedDocuments()) {
    if (d.locale != "en_US") {
      EXPECT_NE(d.document, en_us) << d.locale;
    }
  }
}

// The plug-in hands the entry the document of the locale start-up chose,
// through every path of that choice: the host's locale as it stands, a host
// locale without a catalogue passed over for the system's, the system's
// language, en_US at the end. In each, the document equals what the entry
// would encode now.
TEST_F(PrecomputedMetadata, ThePluginOffersTheStartupLocalesDocument) {
  struct Case {
    const char* host;
    const char* system_locale;
    const char* system_language;
    const char* want;
  };
  const Case cases[] = {
      {"fr_FR", "de-DE", "de", "fr_FR"},  // the host wins
      {"zh_Hant", "", "", "zh_Hant"},     //
      {"fr_fr", "ja-JP", "ja", "ja_JP"},  // no catalogue in that letter case
      {"xx_YY", "pt-BR", "pt", "pt_BR"},  // unknown host locale
      {"", "de-AT", "de", "de_DE"},       // the system's language
      {"", "zh-TW", "zh", "zh_Hans"},     //
      {"", "nl-NL", "nl", "en_US"},       // nothing matches
      {"", "", "", "en_US"},              //
  };
  plugin::OstrelCliPlugin p;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " / " + c.system_locale);
    StartUp(c.host, FixedLocaleDetector(c.system_locale, c.system_language));
    EXPECT_EQ(plugin::i18n::StartupLocale(), c.want);
    const auto offered = p.EncodedMetadata();
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(*offered, FindPrecomputedDocument(c.want).value_or(""));
    EXPECT_EQ(*offered, EncodedNow(p));
  }
}

TEST(PrecomputedMetadataLookup, OnlyTheExactSpellingFindsADocument) {
  EXPECT_TRUE(FindPrecomputedDocument("zh_Hans").has_value());
  for (const char* other : {"", "zh_hans", "zh-Hans", "zh", "fr_FR ", "zz_ZZ", "\xff"}) {
    EXPECT_FALSE(FindPrecomputedDocument(other).has_value()) << other;
  }
}

}  // namespace
