// The two translation functions in a real command run. The plug-in's texts
// follow the start-up locale (the host's "Locale", else the system's); the
// SDK's texts (trace headings, the UI's fixed words) follow the context's
// locale, which only the host file gives. Both catalogues share one store,
// so once the run has loaded the SDK's catalogue of the plug-in's own
// language, the plug-in's "FAILED" is the SDK's text as well. The help
// screens follow the start-up locale in every locale.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/metadata/catalogue.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

using e2e::Emulator;
using e2e::OxHome;

using Catalogue = std::map<std::string, std::string>;

Catalogue Load(const std::string& module, const std::string& locale) {
  std::ifstream in(std::string(OX_SOURCE_DIR) + "/resources/i18n/" + module + "/" + locale + ".all.json");
  std::stringstream ss;
  ss << in.rdbuf();
  Catalogue out;
  for (const auto& e : nlohmann::json::parse(ss.str())) out[e.at("id")] = e.at("translation");
  return out;
}

std::string Text(const Catalogue& c, const std::string& id, const std::map<std::string, std::string>& values = {}) {
  const auto it = c.find(id);
  std::string text = it == c.end() ? id : it->second;
  for (const auto& [key, value] : values) {
    const std::string placeholder = "{{." + key + "}}";
    for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size()) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

struct Case {
  const char* name;
  std::string host_locale;          // the host file's "Locale"
  std::optional<std::string> lang;  // LANG of the process
  std::string plugin_locale;        // the catalogue the plug-in's texts come from
  std::string sdk_locale;           // the catalogue the SDK's texts come from
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunLocale : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { emu_ = new Emulator({"--deterministic"}); }
  static void TearDownTestSuite() {
    delete emu_;
    emu_ = nullptr;
  }

  static Emulator* emu_;
};

Emulator* RunLocale::emu_ = nullptr;

TEST_P(RunLocale, PluginAndSdkTextsFollowTheirOwnLocale) {
  const Case& c = GetParam();
  const Catalogue plugin = Load("plugin", c.plugin_locale);
  const Catalogue sdk = Load("sdk", c.sdk_locale);
  const Catalogue sdk_en = Load("sdk", "en_US");

  emu_->Reset();
  OxHome home;
  home.LoginAt(*emu_, "demo-key", "Demo Account", c.host_locale);
  home.env()["LANG"] = c.lang;
  home.env()["SKYLOOM_TRACE"] = "true";

  // A listing: the announcement is the plug-in's, the trace headings the SDK's.
  auto list = home.Run({"gateways"});
  ASSERT_EQ(list.exit_status, 0) << list.out << list.err;
  const std::string announcement = Text(plugin, "Listing gateways under account {{.AccountName}} as user {{.Username}}...",
                                        {{"AccountName", "Demo Account"}, {"Username", "demo@example.com"}});
  EXPECT_EQ(list.out.rfind(announcement + "\n", 0), 0u) << list.out;
  EXPECT_NE(list.out.find(Text(plugin, "No gateways were found.")), std::string::npos) << list.out;
  for (const char* heading : {"REQUEST:", "RESPONSE:"}) {
    EXPECT_NE(list.err.find("\n" + Text(sdk, heading) + " ["), std::string::npos) << heading << "\n" << list.err;
  }
  EXPECT_NE(list.err.find("] " + Text(sdk, "Elapsed:") + " "), std::string::npos) << list.err;
  if (c.sdk_locale != "en_US") {
    EXPECT_EQ(list.err.find(Text(sdk_en, "REQUEST:")), std::string::npos) << "English heading:\n" << list.err;
  }

  // A failure: the plug-in's "FAILED", which is the SDK's text once the run
  // has loaded the SDK's catalogue of the same language.
  auto fail = home.Run({"gateway", "no-such-gateway"});
  EXPECT_EQ(fail.exit_status, 1) << fail.out << fail.err;
  const std::string failed =
      c.plugin_locale == c.sdk_locale ? Text(sdk, "FAILED") : Text(plugin, "FAILED");
  EXPECT_NE(fail.out.find("...\n" + failed + "\n"), std::string::npos) << "want " << failed << ":\n" << fail.out;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, RunLocale,
    ::testing::Values(
        Case{"host_fr_FR", "fr_FR", std::nullopt, "fr_FR", "fr_FR"},
        Case{"host_zh_Hant", "zh_Hant", "de_DE.UTF-8", "zh_Hant", "zh_Hant"},
        // The plug-in's and the SDK's es_ES catalogues translate "FAILED"
        // differently; the run's SDK catalogue wins for both.
        Case{"host_es_ES", "es_ES", std::nullopt, "es_ES", "es_ES"},
        // Only a system locale: the plug-in speaks it, the SDK stays in
        // en_US, since the context's locale is empty.
        Case{"system_es_ES", "", "es_ES.UTF-8", "es_ES", "en_US"},
        Case{"system_de_AT", "", "de_AT.UTF-8", "de_DE", "en_US"},
        Case{"system_nl_NL", "", "nl_NL.UTF-8", "en_US", "en_US"},
        // A host locale in other letter case names no plug-in catalogue: the
        // plug-in takes the system's; the SDK's lookup ignores letter case.
        Case{"host_fr_fr", "fr_fr", "de_DE.UTF-8", "de_DE", "fr_FR"},
        Case{"host_xx_YY", "xx_YY", std::nullopt, "en_US", "en_US"}),
    [](const auto& info) { return std::string(info.param.name); });

// Help in each locale: every command's help screen (built for that command
// alone), the application's help and the metadata document (which builds
// the whole catalogue) carry the locale's texts, and the same ones.
class HelpLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpLocale, EveryHelpScreenAndTheMetadataSpeakTheLocale) {
  const std::string locale = GetParam();
  const Catalogue plugin = Load("plugin", locale);
  OxHome home;
  home.WriteHostConfig({{"Locale", locale}});

  const auto metadata = home.Run({"SendMetadata"});
  ASSERT_EQ(metadata.exit_status, 0) << metadata.err;
  const auto doc = nlohmann::json::parse(metadata.out);
  const auto app_help = home.Run({});
  ASSERT_EQ(app_help.exit_status, 0) << app_help.err;
  EXPECT_EQ(app_help.out.rfind(Text(plugin, "NAME:") + "\n   skyloom ox - " +
                                   Text(plugin, "Manage Ostrel Gateway service") + "\n",
                               0),
            0u)
      << app_help.out;
  EXPECT_NE(app_help.out.find("\n" + Text(plugin, "COMMANDS:") + "\n"), std::string::npos) << app_help.out;

  for (const auto& entry : plugin::metadata::CommandTable()) {
    const std::string name(entry.name), alias(entry.alias);
    SCOPED_TRACE(name);
    const std::string description = Text(plugin, std::string(entry.description));
    nlohmann::json command;
    for (const auto& c : doc.at("Commands")) {
      if (c.at("Name") == name) command = c;
    }
    ASSERT_TRUE(command.is_object());
    EXPECT_EQ(command.at("Description"), description);

    // The application's help: the names, then the description, on one line.
    const auto at = app_help.out.find("\n   " + name + ", " + alias + " ");
    ASSERT_NE(at, std::string::npos) << app_help.out;
    const std::string line = app_help.out.substr(at + 1, app_help.out.find('\n', at + 1) - at - 1);
    ASSERT_GE(line.size(), description.size()) << line;
    EXPECT_EQ(line.substr(line.size() - description.size()), description) << line;

    for (const char* flag : {"-h", "--help"}) {
      const auto help = home.Run({name, flag});
      ASSERT_EQ(help.exit_status, 0) << help.err;
      EXPECT_EQ(help.err, "");
      EXPECT_EQ(help.out.rfind(Text(plugin, "NAME:") + "\n    " + name + ", " + alias + " - " + description +
                                   "\n\n" + Text(plugin, "USAGE:") + "\n    skyloom ox " + name,
                               0),
                0u)
          << help.out;
      const auto& flags = command.at("Flags");
      EXPECT_EQ(help.out.find("\n" + Text(plugin, "OPTIONS:") + "\n") != std::string::npos, !flags.empty())
          << help.out;
      for (const auto& f : flags) {
        EXPECT_NE(help.out.find(f.at("Description").get<std::string>() + "\n"), std::string::npos)
            << f.at("Name") << "\n" << help.out;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, HelpLocale,
                         ::testing::Values("en_US", "de_DE", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR",
                                           "zh_Hans", "zh_Hant"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
