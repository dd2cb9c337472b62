// The start-up locale seen from outside: the metadata document of the real
// ox-cli carries translated descriptions and flag texts, while names,
// aliases and usage lines stay the same in every locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/json_reader.h"
#include "i18n/catalogue_texts.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using i18n_test::CatalogueText;
using testsupport::ProcessOptions;
using testsupport::RunProcess;

class StartupLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ox-i18n-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    opts_.env["SKYLOOM_CONFIG_HOME"] = dir_.string();
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) opts_.env[v] = std::nullopt;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteHostConfig(const std::string& json) { std::ofstream(dir_ / "config.json") << json; }

  base::json::Value Metadata() {
    auto r = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto doc = base::json::Parse(r.out);
    EXPECT_TRUE(doc) << r.out;
    return doc ? *doc : base::json::Value();
  }

  fs::path dir_;
  ProcessOptions opts_;
};

// Every text of the document that is translated, paired with the English
// document's text (its message id) ...
void ExpectTranslated(const base::json::Value& en, const base::json::Value& doc, const std::string& locale) {
  ASSERT_EQ(doc["Namespaces"].size(), 1u);
  EXPECT_EQ(doc["Namespaces"][0]["Description"],
            CatalogueText("plugin", locale, en["Namespaces"][0]["Description"].get<std::string>()));
  ASSERT_EQ(doc["Commands"].size(), en["Commands"].size());
  size_t changed = 0;
  for (size_t i = 0; i < en["Commands"].size(); ++i) {
    const auto& want = en["Commands"][i];
    const auto& got = doc["Commands"][i];
    SCOPED_TRACE(want["Name"].get<std::string>());
    // ... and everything else unchanged.
    for (const char* key : {"Namespace", "Name", "Alias", "Aliases", "Usage"})
      EXPECT_EQ(got[key], want[key]) << key;
    const std::string desc = CatalogueText("plugin", locale, want["Description"].get<std::string>());
    EXPECT_EQ(got["Description"], desc);
    changed += desc != want["Description"];
    ASSERT_EQ(got["Flags"].size(), want["Flags"].size());
    for (size_t f = 0; f < want["Flags"].size(); ++f) {
      EXPECT_EQ(got["Flags"][f]["Name"], want["Flags"][f]["Name"]);
      EXPECT_EQ(got["Flags"][f]["HasValue"], want["Flags"][f]["HasValue"]);
      EXPECT_EQ(got["Flags"][f]["Description"],
                CatalogueText("plugin", locale, want["Flags"][f]["Description"].get<std::string>()));
    }
  }
  EXPECT_EQ(changed, en["Commands"].size());  // every description reads differently from English
  for (auto it = en.begin(); it != en.end(); ++it) {
    if (it.key() != "Namespaces" && it.key() != "Commands") {
      EXPECT_EQ(doc[it.key()], it.value()) << it.key();
    }
  }
}

TEST_F(StartupLocale, SystemLocaleTranslatesTheMetadata) {
  const auto en = Metadata();
  ASSERT_TRUE(en.is_object());
  EXPECT_EQ(en["Namespaces"][0]["Description"], "Manage Ostrel Gateway service");

  opts_.env["LANG"] = "fr_FR.UTF-8";
  ExpectTranslated(en, Metadata(), "fr_FR");
  opts_.env["LANG"] = "de_AT.UTF-8";  // no catalogue of its own: the language's
  ExpectTranslated(en, Metadata(), "de_DE");
  opts_.env["LANG"] = "pt_BR.UTF-8";  // a catalogue of its own
  ExpectTranslated(en, Metadata(), "pt_BR");
  opts_.env["LANG"] = "zh_TW.UTF-8";
  ExpectTranslated(en, Metadata(), "zh_Hans");
  opts_.env["LANG"] = "nl_NL.UTF-8";
  EXPECT_EQ(Metadata(), en);
}

TEST_F(StartupLocale, HostLocaleWinsOverTheSystemLocale) {
  opts_.env["LANG"] = "de_DE.UTF-8";
  const auto en = [&] {
    auto saved = opts_;
    opts_.env["LANG"] = std::nullopt;
    auto doc = Metadata();
    opts_ = saved;
    return doc;
  }();
  WriteHostConfig(R"({"Locale":"fr_FR"})");
  ExpectTranslated(en, Metadata(), "fr_FR");

  // A locale without a catalogue falls back to the system's.
  WriteHostConfig(R"({"Locale":"fr_fr"})");
  ExpectTranslated(en, Metadata(), "de_DE");
  WriteHostConfig(R"({"Locale":"xx_YY"})");
  ExpectTranslated(en, Metadata(), "de_DE");

  // An unreadable host file: as if no locale were set.
  WriteHostConfig("{not json");
  ExpectTranslated(en, Metadata(), "de_DE");
}

}  // namespace
