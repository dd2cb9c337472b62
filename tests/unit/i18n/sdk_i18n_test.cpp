// The SDK's translation functions: start-up binding, Tfunc's choice of
// catalogue, and what is loaded when.
#include <gtest/gtest.h>

#include "i18n/catalogue_texts.h"
#include "sdk/i18n/i18n.h"

namespace {

using i18n_test::CatalogueText;
using sdk::i18n::DefaultBundle;
using sdk::i18n::Tfunc;

// Starts from an empty store and leaves the SDK's T unbound.
class SdkI18n : public ::testing::Test {
 protected:
  // The default bundle is shared by the whole process, so catalogues loaded by an earlier test
  // would still be listed in LanguageTags() here.
  void SetUp() override { DefaultBundle().Clear(); }
  void TearDown() override {
    sdk::i18n::BindT(nullptr);
    DefaultBundle().Clear();
  }
};

constexpr const char* kSdkProbe = "Please enter value.";

TEST_F(SdkI18n, InitBindsEnglishAndLoadsNothingElse) {
  sdk::i18n::Init();
  EXPECT_EQ(DefaultBundle().LanguageTags(), std::vector<std::string>{"en-us"});
  EXPECT_EQ(sdk::i18n::T("FAILED"), "FAILED");
  EXPECT_EQ(sdk::i18n::T("Please enter a number between 1 to {{.Count}}.", {{"Count", "3"}}),
            "Please enter a number between 1 to 3.");
  // An id that no catalogue holds comes back untouched: Count is given, yet the placeholder stays.
  // The known id above has it replaced by 3.
  EXPECT_EQ(sdk::i18n::T("Unknown {{.Count}}", {{"Count", "3"}}), "Unknown {{.Count}}");
}

TEST_F(SdkI18n, EmptyAndEnglishSourcesGiveEnglish) {
  // In the last list the blank entry is passed over and en_US settles the choice, so fr_FR is
  // never loaded. The store is not cleared between rounds, so a stray load in one round would also
  // fail the later ones.
  for (const auto& sources :
       std::vector<std::vector<std::string>>{{}, {""}, {"en_US"}, {"", "en_US", "fr_FR"}}) {
    auto f = Tfunc(sources);
    EXPECT_EQ(f(kSdkProbe, nullptr), kSdkProbe);
    EXPECT_EQ(DefaultBundle().LanguageTags(), std::vector<std::string>{"en-us"}) << sources.size();
  }
}

TEST_F(SdkI18n, SourcesChooseTheCatalogue) {
  const struct {
    std::vector<std::string> sources;
    std::string locale;
  } cases[] = {
      {{"zh_Hant"}, "zh_Hant"},
      {{"zh_Hans"}, "zh_Hans"},
      {{"zh-CN"}, "zh_Hans"},
      {{"zh_SG"}, "zh_Hans"},
      {{"zh-HK"}, "zh_Hant"},
      {{"zh-TW"}, "zh_Hant"},
      {{"zh"}, "zh_Hans"},  // the bare language: the first key in ascending order
      {{"fr_FR"}, "fr_FR"},
      {{"de-AT"}, "de_DE"},  // through the prefix "de"
      {{"pt_BR"}, "pt_BR"},
      {{"ja"}, "ja_JP"},
      {{"xx-YY, it-IT;q=0.8"}, "it_IT"},
      {{"", "xx_YY", "ko_KR"}, "ko_KR"},
      {{"nl_NL"}, "en_US"},
      {{"xx_YY"}, "en_US"},
      {{"z"}, "en_US"},  // no language: nothing is matched on the letter alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources.back());
    // The tag count below covers whatever the store holds, so each row has to start from nothing.
    DefaultBundle().Clear();
    auto f = Tfunc(c.sources);
    const std::string want = CatalogueText("sdk", c.locale, kSdkProbe);
    // Without this guard, a probe text absent from the catalogue would turn the comparison into
    // one against the helper's marker.
    ASSERT_NE(want, "<missing>");
    EXPECT_EQ(f(kSdkProbe, nullptr), want);
    if (c.locale != "en_US") {
      // The chosen catalogue, and the en_US default, and nothing more.
      EXPECT_EQ(DefaultBundle().LanguageTags().size(), 2u);
    }
  }
}

TEST_F(SdkI18n, SupportedLocalesAndNormalisation) {
  const auto locales = sdk::i18n::supportedLocales();
  EXPECT_EQ(locales.size(), 10u);
  // Keys are normalised tags, while values keep the spelling of the resource file: zh-hans leads
  // to zh_Hans.all.json.
  EXPECT_EQ(locales.at("zh-hans"), "i18n/resources/zh_Hans.all.json");
  EXPECT_EQ(locales.at("en-us"), "i18n/resources/en_US.all.json");
  EXPECT_EQ(sdk::i18n::normalizeLocale("zh_Hans"), "zh-hans");
  EXPECT_EQ(sdk::i18n::normalizeLocale("pt_BR"), "pt-br");
  EXPECT_EQ(sdk::i18n::normalizeLocale("EN-us"), "en-us");
}

TEST_F(SdkI18n, UnreadableResourceEndsTheProcess) {
  // The statement runs in a child process, so its exit with code 2 does not stop the test run. The
  // text is a pattern matched against the child's stderr.
  EXPECT_EXIT(
      sdk::i18n::loadAsset("i18n/resources/xx_YY.all.json"), ::testing::ExitedWithCode(2),
      "Could not load asset 'i18n/resources/xx_YY.all.json': Asset i18n/resources/xx_YY.all.json not found");
}

}  // namespace
