// The twenty catalogue files as they stand in the source tree: valid JSON,
// the exact id sets, and translations that keep every placeholder and the
// technical tokens a user types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/json_reader.h"
#include "i18n/catalogue_ids.h"

namespace {

namespace fs = std::filesystem;
using i18n_test::kPluginIds;
using i18n_test::kHintIds;
using i18n_test::kProgressIds;
using i18n_test::kSdkIds;

// The id-set and translation tests loop over this list; where en_US needs different treatment they
// test for its name, so it has to stay in the list.
const std::vector<std::string> kLocales = {"en_US", "de_DE", "es_ES", "fr_FR",   "it_IT",
                                           "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};
const std::set<std::string>& kEnglishOnly = i18n_test::kEnglishOnlyIds;

struct Entry {
  std::string id;
  std::string translation;
};

// Reads one catalogue; a failure is reported through the test and gives {}.
std::vector<Entry> ReadCatalogue(const std::string& module, const std::string& locale) {
  // For module "plugin" and locale "fr_FR" the path ends in resources/i18n/plugin/fr_FR.all.json.
  const fs::path path = fs::path(OX_SOURCE_DIR) / "resources/i18n" / module / (locale + ".all.json");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // ADD_FAILURE rather than an ASSERT macro, because a fatal assertion returns without a value
    // and so cannot stand in a function that returns a vector.
    ADD_FAILURE() << "missing catalogue " << path;
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = base::json::Parse(ss.str());
  if (!doc) {
    ADD_FAILURE() << path << ": " << doc.error()->Message();
    return {};
  }
  if (!doc->is_array()) {
    ADD_FAILURE() << path << ": not an array";
    return {};
  }
  std::vector<Entry> entries;
  for (const auto& item : *doc) {
    // The tests run left to right: an element is indexed only once it is known to be an object
    // that has the member. Asking for exactly two members also refuses an entry with an extra one.
    const bool well_formed = item.is_object() && item.size() == 2 && item.contains("id") &&
                             item.contains("translation") && item["id"].is_string() &&
                             item["translation"].is_string();
    if (!well_formed) {
      ADD_FAILURE() << path << ": element is not {\"id\": text, \"translation\": text}: " << item.dump();
      // The bad element is left out and reading goes on, so one run reports every malformed
      // element of the file.
      continue;
    }
    entries.push_back({item["id"].get<std::string>(), item["translation"].get<std::string>()});
  }
  return entries;
}

// The {{...}} actions of a text, sorted; a malformed one is kept verbatim so
// that it shows up in the comparison.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  // The search resumes just behind the opening braces, not behind the closing ones, so an unclosed
  // action cannot hide the next: "{{a {{b}}" gives both "{{a {{b}}" and "{{b}}".
  for (size_t i = text.find("{{"); i != std::string::npos; i = text.find("{{", i + 2)) {
    const size_t close = text.find("}}", i);
    found.push_back(close == std::string::npos ? text.substr(i) : text.substr(i, close + 2 - i));
  }
  // Sorting lets a translation put its placeholders in another order. Repeats are kept, so
  // dropping one of two equal placeholders still shows as a difference.
  std::sort(found.begin(), found.end());
  return found;
}

// {{.Key}} with Key a letter or "_" followed by letters, digits and "_".
bool IsPlaceholder(const std::string& p) {
  // Six is the shortest form: three characters of "{{.", one of the key and two of "}}". The check
  // also keeps the substr below in range; "{{.Path}}" has 9 characters and leaves a key of 4.
  if (p.size() < 6 || p.compare(0, 3, "{{.") != 0 || p.compare(p.size() - 2, 2, "}}") != 0) return false;
  const std::string key = p.substr(3, p.size() - 5);
  for (size_t i = 0; i < key.size(); ++i) {
    // The character functions are undefined for negative values, which the bytes of UTF-8 text can
    // be where char is signed.
    const auto c = static_cast<unsigned char>(key[i]);
    if (!(std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c)))) return false;
  }
  return true;
}

std::map<std::string, std::string> ById(const std::vector<Entry>& entries) {
  std::map<std::string, std::string> m;
  // If an id is repeated, the last translation wins here; the repetition itself is caught by the
  // multiset comparison of the ids.
  for (const auto& e : entries) m[e.id] = e.translation;
  return m;
}

void ExpectValidTranslations(const std::string& module, const std::string& locale,
                             const std::vector<Entry>& entries,
                             const std::map<std::string, std::string>& english) {
  // Texts a user types or recognises, which no locale translates.
  static const std::vector<std::string> kTokens = {
      "'json'", "'skyloom ox locations'", "'skyloom vnet vpc $vpc_id --json'", "[y/N]", "vpc | classic",
      "global | local", "vpc", "classic", "global", "local", "{{.App}} help'", "'y'", "'n'", "'yes'", "'no'",
      "https://cloud.quorvel.com/docs/vpc?topic=vpc-security-in-your-vpc "};
  size_t same_as_english = 0;
  for (const auto& e : entries) {
    SCOPED_TRACE(module + "/" + locale + ": " + e.id);
    EXPECT_FALSE(e.translation.empty());
    const auto en = english.find(e.id);
    if (en == english.end()) continue;  // reported by the id-set checks
    EXPECT_EQ(Placeholders(e.translation), Placeholders(en->second)) << e.translation;
    // Equality with the English text is not enough, since a malformed placeholder present in both
    // would pass; the shape is therefore checked as well.
    for (const auto& p : Placeholders(e.translation)) EXPECT_TRUE(IsPlaceholder(p)) << p;
    for (const auto& token : kTokens) {
      // A token is demanded only where the English text has it, and matching is by case and by
      // substring: "Network type of the connection (vpc | classic)" demands "vpc | classic", "vpc"
      // and "classic", while "VPC" alone demands nothing.
      if (en->second.find(token) != std::string::npos) {
        EXPECT_NE(e.translation.find(token), std::string::npos)
            << "lost \"" << token << "\": " << e.translation;
      }
    }
    if (e.translation == en->second) ++same_as_english;
  }
  // The limit is a whole-number division: 105 plug-in entries allow 10 texts equal to the English,
  // 20 SDK entries allow 2. The English file is compared with itself and so has to be exempt.
  if (locale != "en_US") {
    // Abbreviations such as ID, CRN and OK stay; a copied English file does not pass.
    EXPECT_LE(same_as_english, entries.size() / 10) << module << "/" << locale << " is mostly untranslated";
  }
}

// A multiset, because a plain set would hide an id that a file lists twice.
std::multiset<std::string> Ids(const std::vector<Entry>& entries) {
  std::multiset<std::string> ids;
  for (const auto& e : entries) ids.insert(e.id);
  return ids;
}

TEST(CatalogueFiles, PluginCataloguesHaveTheExactIds) {
  const auto en = ReadCatalogue("plugin", "en_US");
  std::vector<std::string> en_order;
  for (const auto& e : en) en_order.push_back(e.id);
  std::vector<std::string> en_want = kPluginIds;
  // Guards the expected table itself, so that an id lost from it and from the files together is
  // still noticed.
  ASSERT_EQ(en_want.size(), 102u);
  en_want.insert(en_want.end(), kProgressIds.begin(), kProgressIds.end());
  en_want.insert(en_want.end(), kHintIds.begin(), kHintIds.end());
  // Compared as vectors, so for en_US the order counts too; the other locales are compared as
  // multisets and may list their ids in any order.
  EXPECT_EQ(en_order, en_want);

  std::multiset<std::string> want;
  for (const auto& id : kPluginIds) {
    if (!kEnglishOnly.count(id)) want.insert(id);
  }
  // 102 plug-in ids less the two that only en_US has. The five progress and hint ids follow, which
  // makes 105 per locale.
  ASSERT_EQ(want.size(), 100u);
  want.insert(kProgressIds.begin(), kProgressIds.end());
  want.insert(kHintIds.begin(), kHintIds.end());
  for (const auto& locale : kLocales) {
    if (locale == "en_US") continue;
    const auto entries = ReadCatalogue("plugin", locale);
    EXPECT_EQ(entries.size(), want.size()) << locale;
    EXPECT_EQ(Ids(entries), want) << locale;
  }
}

TEST(CatalogueFiles, SdkCataloguesHaveTheSameTwentyIds) {
  const std::multiset<std::string> want(kSdkIds.begin(), kSdkIds.end());
  ASSERT_EQ(want.size(), 20u);
  for (const auto& locale : kLocales) {
    const auto entries = ReadCatalogue("sdk", locale);
    EXPECT_EQ(entries.size(), 20u) << locale;
    EXPECT_EQ(Ids(entries), want) << locale;
  }
}

TEST(CatalogueFiles, EnglishTextsEqualTheirIdsWithTheKnownExceptions) {
  // Keyed by id, with the exact English text as the value. An en_US plug-in text that is to differ
  // from its id needs an entry here, or the loop below fails.
  const std::map<std::string, std::string> differ = {
      {"ConnectionID", "Connection ID"},
      {"Creating connection for GatewayID:{{.GatewayID}} under account {{.AccountName}} as user "
       "{{.Username}}...",
       "Creating connection for gateway {{.GatewayID}} under account {{.AccountName}} as user "
       "{{.Username}}..."},
      {"Rejecting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as "
       "user "
       "{{.Username}}...",
       "Rejection connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as "
       "user "
       "{{.Username}}..."},
      {"Approval Warning Header", "Approve connection request"},
      {"Approval Warning Confirmation", "Continue [y/N] ?"},
      {"Cross Account Warning Header", "Cross account connection request"},
  };
  for (const auto& e : ReadCatalogue("plugin", "en_US")) {
    if (e.id == "Approval Warning Message" || e.id == "Cross Account Creation Warning Message") {
      // These two long texts are not pinned word for word: they only have to differ from their ids
      // and end in a blank. The blank is also part of the link token that translations must keep.
      EXPECT_NE(e.translation, e.id);
      EXPECT_EQ(e.translation.back(), ' ') << e.id;  // the link to the documentation, then one blank
      continue;
    }
    const auto d = differ.find(e.id);
    EXPECT_EQ(e.translation, d == differ.end() ? e.id : d->second);
  }
  for (const auto& e : ReadCatalogue("sdk", "en_US")) EXPECT_EQ(e.translation, e.id);
}

TEST(CatalogueFiles, TranslationsKeepPlaceholdersAndTechnicalTokens) {
  for (const std::string module : {"plugin", "sdk"}) {
    const auto english = ById(ReadCatalogue(module, "en_US"));
    // With an empty English map every entry would be skipped as unknown, and the placeholder and
    // token checks would pass without having compared anything.
    ASSERT_FALSE(english.empty()) << module;
    for (const auto& locale : kLocales)
      ExpectValidTranslations(module, locale, ReadCatalogue(module, locale), english);
  }
}

TEST(CatalogueFiles, SpanishFailedDiffersBetweenTheTwoCatalogues) {
  const auto plugin = ById(ReadCatalogue("plugin", "es_ES"));
  const auto sdk = ById(ReadCatalogue("sdk", "es_ES"));
  // Both ids are confirmed first because at() throws for a missing key.
  ASSERT_TRUE(plugin.count("FAILED") && sdk.count("FAILED"));
  // The two modules share this id but not its Spanish text, so a translation copied from one
  // catalogue to the other fails here although the id checks would accept it.
  EXPECT_NE(plugin.at("FAILED"), sdk.at("FAILED"));
}

}  // namespace
