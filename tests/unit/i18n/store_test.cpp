// The catalogue store and the translation rules, on small catalogues made
// here: language tags, prefixes, the replacement rule, binding, rendering.
#include <gtest/gtest.h>

#include "catalogue_json.h"
#include "sdk/i18n/bundle.h"
#include "sdk/i18n/language.h"

namespace {

using i18n_test::CatalogueJSON;

using sdk::i18n::Args;
using sdk::i18n::Bundle;

std::string Tr(const Bundle& b, const std::string& tag, const std::string& id, const Args* args = nullptr) {
  auto f = b.Tfunc(tag);
  if (!f) return "<bind failed: " + f.error()->Message() + ">";
  return (*f)(id, args);
}

TEST(LanguageTags, NormaliseParseAndPrefixes) {
  using namespace sdk::i18n::language;
  EXPECT_EQ(NormalizeTag("zh_Hans"), "zh-hans");
  EXPECT_EQ(NormalizeTag("fr_FR"), "fr-fr");
  EXPECT_EQ(FromFileName("fr_FR.all.json"), "fr-fr");
  EXPECT_EQ(FromFileName("plugin/i18n/resources/zh_Hant.all.json"), "zh-hant");
  EXPECT_EQ(FromFileName("xx_YY.all.json"), "");  // no rules for xx
  EXPECT_EQ(Parse("fr-FR, de;en_GB"), (std::vector<std::string>{"fr-fr", "de", "en-gb"}));
  EXPECT_EQ(Parse("xx-YY,q=0.5,,nl_NL"), (std::vector<std::string>{"nl-nl"}));
  EXPECT_EQ(Parse("z"), std::vector<std::string>{});  // not a language: no prefix matching on it
  EXPECT_EQ(Parents("zh-hans-cn"), (std::vector<std::string>{"zh", "zh-hans"}));
  EXPECT_EQ(Parents("fr"), std::vector<std::string>{});
}

TEST(CatalogueStore, LanguageComesFromTheFileName) {
  Bundle b;
  ASSERT_EQ(b.ParseTranslationFileBytes("fr_FR.all.json", CatalogueJSON({{"Hello", "Bonjour"}})), nullptr);
  ASSERT_EQ(b.ParseTranslationFileBytes("dir/zh_Hans.all.json", CatalogueJSON({{"Hello", "你好"}})), nullptr);
  EXPECT_EQ(b.LanguageTags(), (std::vector<std::string>{"fr-fr", "zh-hans"}));
  EXPECT_EQ(Tr(b, "fr-fr", "Hello"), "Bonjour");
  EXPECT_EQ(Tr(b, "fr_FR", "Hello"), "Bonjour");  // the binding normalises the tag
  EXPECT_EQ(Tr(b, "zh-hans", "Hello"), "你好");
}

TEST(CatalogueStore, PrefixesReachTheLastLoadedLanguage) {
  Bundle b;
  ASSERT_EQ(
      b.ParseTranslationFileBytes("zh_Hans.all.json", CatalogueJSON({{"Hello", "你好"}, {"Bye", "再见"}})),
      nullptr);
  EXPECT_EQ(Tr(b, "zh", "Hello"), "你好");
  ASSERT_EQ(b.ParseTranslationFileBytes("zh_Hant.all.json", CatalogueJSON({{"Hello", "妳好"}})), nullptr);
  EXPECT_EQ(Tr(b, "zh", "Hello"), "妳好");  // the later load wins for the prefix
  EXPECT_EQ(Tr(b, "zh", "Bye"), "再见");    // an id only zh-hans has stays reachable
  // A reload with an empty text keeps the language's own text, yet makes it
  // the last to have loaded the id.
  ASSERT_EQ(b.ParseTranslationFileBytes("zh_Hans.all.json", CatalogueJSON({{"Hello", ""}})), nullptr);
  EXPECT_EQ(Tr(b, "zh", "Hello"), "你好");
  EXPECT_EQ(Tr(b, "zh-hant", "Hello"), "妳好");
  // A tag with its own map never falls back to the prefix's.
  EXPECT_EQ(Tr(b, "zh-hant", "Bye"), "Bye");
  // Binding fails only when the store holds nothing for the tag, nor through it as a prefix.
  EXPECT_FALSE(b.Tfunc("de-de"));
  EXPECT_FALSE(b.Tfunc("zh-hans-cn"));
  EXPECT_TRUE(b.Tfunc("zh"));
}

TEST(CatalogueStore, AReloadReplacesOnlyWithNonEmptyTexts) {
  Bundle b;
  ASSERT_EQ(
      b.ParseTranslationFileBytes("es_ES.all.json", CatalogueJSON({{"FAILED", "FALLIDO"}, {"OK", "Vale"}})),
      nullptr);
  auto f = b.Tfunc("es-es");
  ASSERT_TRUE(f);
  ASSERT_EQ(b.ParseTranslationFileBytes("es_ES.all.json", CatalogueJSON({{"FAILED", "ERROR"}, {"OK", ""}})),
            nullptr);
  // The function bound before the second load sees the new texts.
  EXPECT_EQ((*f)("FAILED", nullptr), "ERROR");
  EXPECT_EQ((*f)("OK", nullptr), "Vale");
  EXPECT_EQ(Tr(b, "es", "FAILED"), "ERROR");
}

TEST(CatalogueStore, RejectsWhatIsNotACatalogue) {
  Bundle b;
  EXPECT_NE(b.ParseTranslationFileBytes("fr_FR.all.json", "{\"id\":\"x\"}"), nullptr);
  EXPECT_NE(b.ParseTranslationFileBytes("fr_FR.all.json", "[{\"translation\":\"x\"}]"), nullptr);
  EXPECT_NE(b.ParseTranslationFileBytes("fr_FR.all.json", "[{\"id\":\"x\",\"translation\":3}]"), nullptr);
  EXPECT_NE(b.ParseTranslationFileBytes("fr_FR.all.json", "[{\"id\":\"x\""), nullptr);
  EXPECT_NE(b.ParseTranslationFileBytes("notalanguage.json", CatalogueJSON({{"a", "b"}})), nullptr);
  // A bad element loads nothing of its file.
  EXPECT_NE(b.ParseTranslationFileBytes("fr_FR.all.json", "[{\"id\":\"a\",\"translation\":\"b\"},7]"),
            nullptr);
  EXPECT_TRUE(b.LanguageTags().empty());
}

TEST(Translation, RenderingRules) {
  Bundle b;
  ASSERT_EQ(b.ParseTranslationFileBytes(
                "en_US.all.json",
                CatalogueJSON({{"Gateway {{.GatewayID}} is deleted.", "Gateway {{.GatewayID}} is deleted."},
                               {"Plain", "Plain text"},
                               {"Empty", ""},
                               {"Broken {{.X}}", "Broken {{.X"},
                               {"Trim", "a  {{- .X -}}  b"}})),
            nullptr);
  const Args abc = {{"GatewayID", "abc"}};
  const Args other = {{"Other", "x"}};
  EXPECT_EQ(Tr(b, "en-us", "Gateway {{.GatewayID}} is deleted.", &abc), "Gateway abc is deleted.");
  EXPECT_EQ(Tr(b, "en-us", "Gateway {{.GatewayID}} is deleted.", &other), "Gateway <no value> is deleted.");
  EXPECT_EQ(Tr(b, "en-us", "Gateway {{.GatewayID}} is deleted."), "Gateway <no value> is deleted.");
  EXPECT_EQ(Tr(b, "en-us", "Plain", &abc), "Plain text");
  EXPECT_EQ(Tr(b, "en-us", "Empty"), "Empty");  // an empty result gives the id
  EXPECT_EQ(Tr(b, "en-us", "Broken {{.X}}"), "template: 1: unclosed action");
  const Args x = {{"X", "-"}};
  EXPECT_EQ(Tr(b, "en-us", "Trim", &x), "a-b");
  // A missing id comes back as it stands, placeholders unfilled, even with values.
  EXPECT_EQ(Tr(b, "en-us", "No such {{.GatewayID}}", &abc), "No such {{.GatewayID}}");
}

}  // namespace
