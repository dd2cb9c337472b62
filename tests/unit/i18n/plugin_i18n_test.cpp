// The plug-in's start-up locale and translation function, and the system
// locale detection it starts from.
#include <gtest/gtest.h>

#include <map>

#include "i18n/catalogue_texts.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "sdk/i18n/i18n.h"

namespace {

using i18n_test::CatalogueText;
using plugin::i18n::detection::SystemLocaleDetector;
using sdk::i18n::DefaultBundle;

// Follows the plug-in's locale from a host value or environment variable through Init to the text
// T returns, and compares that text with the catalogue files read by CatalogueText. FakeDetector
// supplies fixed answers where the system locale should not matter, while WithEnv runs the real
// SystemLocaleDetector over a map. Loaded catalogues sit in DefaultBundle, which the plug-in and
// the SDK share, so the fixture empties it around each test. Init only returns a translation
// function; T uses it once it has been handed to BindT.
class FakeDetector : public plugin::i18n::detection::Detector {
 public:
  FakeDetector(std::string locale, std::string language)
      : locale_(std::move(locale)), language_(std::move(language)) {}
  std::string DetectLanguage() const override { return language_; }
  std::string DetectLocale() const override { return locale_; }

 private:
  std::string locale_, language_;
};

// A detector reading a fixed environment instead of the process's.
SystemLocaleDetector WithEnv(std::map<std::string, std::string> env) {
  // The lambda owns the map, so the detector stays usable after this call returns. An absent
  // variable gives nullopt and one set to nothing gives an empty string, which lets a case tell
  // the two apart.
  return SystemLocaleDetector([env = std::move(env)](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

class PluginI18n : public ::testing::Test {
 protected:
  void SetUp() override { DefaultBundle().Clear(); }
  // Tests bind T for either module, so both bindings are reset along with the bundle; one left
  // over would carry a locale into the next test.
  void TearDown() override {
    plugin::i18n::BindT(nullptr);
    sdk::i18n::BindT(nullptr);
    DefaultBundle().Clear();
  }
};

constexpr const char* kPluginProbe = "Create a gateway";

TEST(PluginLocales, SupportedLocaleAndLanguageDefaults) {
  using plugin::i18n::defaultLocaleForLang;
  using plugin::i18n::normailizeLocale;
  using plugin::i18n::supportedLocale;
  // The result still holds a "-", so it matches no catalogue name, and the table below expects an
  // empty string for the same input.
  EXPECT_EQ(normailizeLocale("zh-Hans-CN"), "zh_hans-cn");  // only the first "-"
  // Matching ignores case, takes "-" for "_" and returns the catalogue's own spelling. There is no
  // fallback to the language here: "de-AT" gives an empty string although de_DE exists.
  const std::pair<std::string, std::string> supported[] = {
      {"pt-BR", "pt_BR"}, {"fr_fr", "fr_FR"}, {"ZH-HANT", "zh_Hant"},
      {"en_US", "en_US"}, {"de-AT", ""},      {"zh-TW", ""},
      {"nl-NL", ""},      {"", ""},           {"zh-Hans-CN", ""},
  };
  for (const auto& [in, want] : supported) EXPECT_EQ(supportedLocale(in), want) << in;
  // The language code must match whole, apart from case: "d" and "deu" both give an empty string.
  const std::pair<std::string, std::string> by_language[] = {
      {"de", "de_DE"}, {"DE", "de_DE"}, {"zh", "zh_Hans"}, {"pt", "pt_BR"}, {"en", "en_US"},
      {"nl", ""},      {"", ""},        {"d", ""},         {"deu", ""},
  };
  for (const auto& [in, want] : by_language) EXPECT_EQ(defaultLocaleForLang(in), want) << in;
  EXPECT_EQ(plugin::i18n::SUPPORTED_LOCALES.size(), 10u);
  EXPECT_EQ(plugin::i18n::resourcePath, "plugin/i18n/resources");
}

// The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
// Charset and modifier are cut off and "_" becomes "-", so "de_AT.UTF-8" gives "de-AT". C and
// POSIX count as no locale.
TEST(Detection, PosixVariablesInOrder) {
  const struct {
    std::map<std::string, std::string> env;
    std::string locale, language;
  } cases[] = {
      {{{"LC_ALL", "de_AT.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "de-AT", "de"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "pt_BR"}, {"LANG", "fr_FR"}}, "pt-BR", "pt"},
      {{{"LANG", "zh_TW.Big5"}}, "zh-TW", "zh"},
      {{{"LANG", "sr_RS@latin"}}, "sr-RS", "sr"},
      {{{"LANG", "ja"}}, "ja", "ja"},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, "", ""},  // LC_ALL decides, even when it says C
      {{{"LANG", "C.UTF-8"}}, "", ""},
      {{{"LANG", "POSIX"}}, "", ""},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    const auto d = WithEnv(c.env);
    EXPECT_EQ(d.DetectLocale(), c.locale);
    EXPECT_EQ(d.DetectLanguage(), c.language);
  }
  EXPECT_EQ(plugin::i18n::detection::LanguageOf("de_AT.UTF-8"), "de");
}

// The system locale is tried whole, then by language: zh_TW has no catalogue, so zh leads to
// zh_Hans, while nl leads nowhere and ends at en_US. A host value has to be spelt exactly like the
// catalogue, which is why "fr_fr" is passed over.
TEST_F(PluginI18n, StartupLocaleFromHostThenSystemThenEnglish) {
  const struct {
    std::string host;
    std::map<std::string, std::string> env;
    std::string want;
  } cases[] = {
      {"", {{"LANG", "de_AT.UTF-8"}}, "de_DE"},
      {"", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
      {"", {{"LANG", "zh_TW.UTF-8"}}, "zh_Hans"},
      {"", {{"LANG", "nl_NL.UTF-8"}}, "en_US"},
      {"", {{"LC_MESSAGES", "zh_Hant"}}, "zh_Hant"},
      {"", {{"LANG", "C"}}, "en_US"},
      {"", {}, "en_US"},
      {"fr_FR", {{"LANG", "de_DE.UTF-8"}}, "fr_FR"},
      {"ja_JP", {}, "ja_JP"},
      // A host locale without a catalogue falls back to the system's, then en_US.
      {"fr_fr", {{"LANG", "de_AT.UTF-8"}}, "de_DE"},
      {"xx_YY", {{"LANG", "ko_KR.UTF-8"}}, "ko_KR"},
      {"xx_YY", {}, "en_US"},
  };
  for (const auto& c : cases) {
    // An empty map has no first element to read, hence the check before begin().
    SCOPED_TRACE(c.host + " / " + (c.env.empty() ? "" : c.env.begin()->second));
    // Catalogues of the previous case would otherwise still be listed in LanguageTags at the end
    // of this one.
    DefaultBundle().Clear();
    auto f = plugin::i18n::Init(c.host, WithEnv(c.env));
    EXPECT_EQ(plugin::i18n::StartupLocale(), c.want);
    const std::string want = CatalogueText("plugin", c.want, kPluginProbe);
    ASSERT_NE(want, "<missing>");
    EXPECT_EQ(f(kPluginProbe, nullptr), want);
    // Only the bound catalogue was read.
    EXPECT_EQ(DefaultBundle().LanguageTags(), std::vector<std::string>{sdk::i18n::normalizeLocale(c.want)});
  }
}

// Store has no base class, so Init has to accept it for its Locale() member alone. The detector
// names German, so an Italian result shows that the store takes precedence.
TEST_F(PluginI18n, InitReadsTheLocaleOfAConfigurationStore) {
  struct Store {
    std::string Locale() const { return "it_IT"; }
  };
  Store store;
  plugin::i18n::BindT(plugin::i18n::Init(store, FakeDetector("de-DE", "de")));
  EXPECT_EQ(plugin::i18n::StartupLocale(), "it_IT");
  EXPECT_EQ(plugin::i18n::T(kPluginProbe), CatalogueText("plugin", "it_IT", kPluginProbe));
}

TEST_F(PluginI18n, TranslatesWithPlaceholdersAndFallsBackToTheId) {
  plugin::i18n::BindT(plugin::i18n::Init("fr_FR", FakeDetector("", "")));
  const std::string id = "Gateway {{.GatewayID}} is deleted.";
  const std::string fr = CatalogueText("plugin", "fr_FR", id);
  // The replace below needs a valid position; with npos it would throw instead of failing the
  // test.
  ASSERT_NE(fr.find("{{.GatewayID}}"), std::string::npos);
  std::string want = fr;
  // 14 is the length of "{{.GatewayID}}": three characters, then nine, then two.
  want.replace(want.find("{{.GatewayID}}"), 14, "abc");
  EXPECT_EQ(plugin::i18n::T(id, {{"GatewayID", "abc"}}), want);
  // Missing from every catalogue but en_US: the id itself.
  EXPECT_EQ(plugin::i18n::T("Cross Account Warning Header"), "Cross Account Warning Header");
  // Missing everywhere: the id, placeholders unfilled, even with values.
  EXPECT_EQ(plugin::i18n::T("No {{.GatewayID}} here", {{"GatewayID", "abc"}}), "No {{.GatewayID}} here");

  DefaultBundle().Clear();
  plugin::i18n::BindT(plugin::i18n::Init("en_US", FakeDetector("", "")));
  EXPECT_EQ(plugin::i18n::T("Cross Account Warning Header"), "Cross account connection request");
  EXPECT_EQ(plugin::i18n::T(id, {{"GatewayID", "abc"}}), "Gateway abc is deleted.");
  // The id is found but the values lack its key, so the placeholder becomes "<no value>"; with an
  // unknown id it stays as written.
  EXPECT_EQ(plugin::i18n::T(id, {{"Other", "abc"}}), "Gateway <no value> is deleted.");
}

TEST_F(PluginI18n, SpanishFailedFollowsTheCatalogueLoadedLast) {
  // The two catalogues share one store: once the command run loads the SDK's
  // es_ES catalogue, the plug-in's T gives the SDK's "FAILED" as well.
  sdk::i18n::Init();
  plugin::i18n::BindT(plugin::i18n::Init("es_ES", FakeDetector("", "")));
  const std::string plugin_failed = CatalogueText("plugin", "es_ES", "FAILED");
  const std::string sdk_failed = CatalogueText("sdk", "es_ES", "FAILED");
  // If both catalogues had the same text, the checks below could not tell which one answered.
  ASSERT_NE(plugin_failed, sdk_failed);
  EXPECT_EQ(plugin::i18n::T("FAILED"), plugin_failed);
  EXPECT_EQ(sdk::i18n::T("FAILED"), "FAILED");

  // Loading the SDK's es_ES replaces the shared entry. The plug-in's function, bound earlier and
  // not bound again, returns the new text, so it looks ids up at call time.
  sdk::i18n::BindT(sdk::i18n::Tfunc({"es_ES"}));
  EXPECT_EQ(sdk::i18n::T("FAILED"), sdk_failed);
  EXPECT_EQ(plugin::i18n::T("FAILED"), sdk_failed);
}

TEST_F(PluginI18n, DamagedOrUnknownCatalogueIsAnErrorOfInitWithLocale) {
  auto missing = plugin::i18n::initWithLocale("xx_YY");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error()->Message(), "Asset plugin/i18n/resources/xx_YY.all.json not found");
  // A non-null result is the error and null means success. Names are matched by exact case here,
  // and the failed loads leave no tag in the bundle.
  EXPECT_NE(plugin::i18n::loadFromAsset("fr_fr"), nullptr);
  EXPECT_EQ(plugin::i18n::loadFromAsset("fr_FR"), nullptr);
  EXPECT_EQ(DefaultBundle().LanguageTags(), std::vector<std::string>{"fr-fr"});
}

}  // namespace
