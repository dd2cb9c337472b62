// The command table joins each catalogue record to its action: no entry can
// lack one, and the catalogue's sorting keeps every record with its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "plugin/commands/run.h"
#include "plugin/i18n/i18n.h"
#include "plugin/metadata/catalogue.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/ui.h"

namespace {

using plugin::metadata::CommandEntry;
using plugin::metadata::FlagField;
using plugin::metadata::Runner;

// An entry is made only with a runner: there is no default entry, no
// constructor that leaves the action out, and a null pointer is no runner.
using EntryText = std::string_view;
using EntryFlags = std::initializer_list<FlagField>;
static_assert(!std::is_default_constructible_v<CommandEntry>);
static_assert(!std::is_constructible_v<CommandEntry, EntryText, EntryText, EntryText, EntryText, EntryText,
                                       EntryFlags>);
static_assert(!std::is_constructible_v<CommandEntry, EntryText, EntryText, EntryText, EntryText, EntryText,
                                       EntryFlags, std::nullptr_t>);
static_assert(!std::is_constructible_v<CommandEntry, EntryText, EntryText, EntryText, EntryText, EntryText,
                                       EntryFlags, Runner>);
static_assert(std::is_constructible_v<CommandEntry, EntryText, EntryText, EntryText, EntryText, EntryText,
                                      EntryFlags, plugin::metadata::RunnerFunction&>);

TEST(CommandTable, TheCatalogueKeepsEachRecordWithItsOwnRunner) {
  std::map<std::string, Runner> by_name;
  for (const CommandEntry& e : plugin::metadata::CommandTable()) by_name[std::string(e.name)] = e.run;
  const auto& catalogue = plugin::metadata::CatalogueCommands();
  ASSERT_EQ(catalogue.size(), plugin::metadata::CommandTable().size());
  ASSERT_EQ(by_name.size(), catalogue.size());
  for (const auto& c : catalogue) {
    SCOPED_TRACE(c.record.Name);
    ASSERT_EQ(by_name.count(c.record.Name), 1u);
    EXPECT_EQ(c.run, by_name[c.record.Name]);
    EXPECT_FALSE(c.record.action) << "the catalogue itself holds no bound action";
  }
  EXPECT_EQ(catalogue.back().record.Name, "help");
}

TEST(CommandTable, TheApplicationHasEveryCatalogueCommandWithAnAction) {
  // Building the application reads nothing: the actions only capture the
  // context and the UI.
  auto context = sdk::plugin::InitPluginContext("ox-cli");
  auto ui = sdk::terminal::NewStdUI();
  const base::cli::App app = plugin::commands::GetCliApp(*context, *ui);
  const auto records = plugin::metadata::GetCLICommands();
  ASSERT_EQ(app.Commands.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i].Name);
    EXPECT_EQ(app.Commands[i].Name, records[i].Name);
    EXPECT_EQ(app.Commands[i].Aliases, records[i].Aliases);
    EXPECT_EQ(app.Commands[i].Details().Usage, records[i].Usage);
    EXPECT_EQ(app.Commands[i].Details().Description, records[i].Description);
    EXPECT_TRUE(app.Commands[i].action);
  }
}

// The catalogue is built part by part, at each part's first use. In any
// order of first uses the parts equal those of one whole build, each
// command's record sits at its own place of the catalogue's order, and
// after InitCatalogue every part follows the translation bound then
// (nothing kept from an earlier binding).
TEST(Catalogue, PartsBuiltOneByOneEqualTheWholeAndFollowTheBindingOfTheirBuild) {
  namespace md = plugin::metadata;
  // A record's texts; "T:" marks the translated ones (the description and
  // the flags' usage texts), the others are the same in every locale.
  struct Snapshot {
    std::vector<std::string> texts;
    bool operator==(const Snapshot&) const = default;
  };
  const auto record_texts = [](const base::cli::Command& c, std::vector<std::string>& out) {
    out.insert(out.end(), {c.Name, c.Aliases.at(0), c.Category, c.Usage, "T:" + c.Description});
    for (const auto& f : c.Flags) out.insert(out.end(), {f.Name, "T:" + f.Usage, f.TakesValue() ? "value" : "switch"});
  };
  const auto whole = [&] {
    Snapshot s;
    for (const auto& c : md::CatalogueCommands()) record_texts(c.record, s.texts);
    s.texts.insert(s.texts.end(),
                   {"T:" + md::Namespaces().at(0).Description, md::HelpTemplate(), md::SubcommandHelpTemplate()});
    return s;
  };
  // First uses scattered: a command's help (its record and the command
  // template), then others, the application help's template, the namespace.
  const auto one_by_one = [&] {
    const std::size_t n = md::CatalogueSize();
    std::vector<std::vector<std::string>> records(n);
    const std::string help = md::HelpTemplate();
    for (std::size_t i : {n - 4, std::size_t{0}, n - 1}) record_texts(md::CatalogueCommandAt(i).record, records[i]);
    const std::string app_help = md::SubcommandHelpTemplate();
    const std::string ns = "T:" + md::Namespaces().at(0).Description;
    for (std::size_t i = n; i-- > 0;) {
      if (records[i].empty()) record_texts(md::CatalogueCommandAt(i).record, records[i]);
      EXPECT_EQ(md::CatalogueEntryAt(i).name, md::CatalogueCommandAt(i).record.Name) << i;
      EXPECT_EQ(md::CatalogueEntryAt(i).run, md::CatalogueCommandAt(i).run) << i;
    }
    Snapshot s;
    for (const auto& r : records) s.texts.insert(s.texts.end(), r.begin(), r.end());
    s.texts.insert(s.texts.end(), {ns, help, app_help});
    return s;
  };

  // The ids themselves (no binding), then two locales.
  plugin::i18n::BindT(nullptr);
  md::InitCatalogue();
  const Snapshot ids = whole();
  std::map<std::string, Snapshot> seen;
  for (const char* locale : {"fr_FR", "de_DE"}) {
    SCOPED_TRACE(locale);
    auto bound = plugin::i18n::initWithLocale(locale);
    ASSERT_TRUE(bound.ok());
    plugin::i18n::BindT(*bound);
    md::InitCatalogue();
    const Snapshot lazily = one_by_one();
    md::InitCatalogue();
    const Snapshot at_once = whole();
    EXPECT_EQ(lazily, at_once);
    // Every translated text is the locale's translation of the id in its
    // place, every other one the same as without a binding.
    ASSERT_EQ(at_once.texts.size(), ids.texts.size());
    for (std::size_t i = 0; i + 2 < ids.texts.size(); ++i) {
      const std::string& id = ids.texts[i];
      EXPECT_EQ(at_once.texts[i], id.rfind("T:", 0) == 0 ? "T:" + plugin::i18n::T(id.substr(2)) : id) << id;
    }
    EXPECT_EQ(at_once.texts.end()[-2].rfind(plugin::i18n::T("NAME:") + "\n", 0), 0u);
    EXPECT_NE(at_once.texts.back().find(plugin::i18n::T("COMMANDS:")), std::string::npos);
    seen[locale] = at_once;
  }
  EXPECT_NE(seen["fr_FR"], seen["de_DE"]);

  plugin::i18n::BindT(nullptr);
  md::InitCatalogue();
  EXPECT_EQ(whole(), ids);
}

// A command's description is a message id: every catalogue of the plug-in
// has it, so that no locale shows a new command in English.
TEST(CommandTable, EveryDescriptionIsInEveryCatalogue) {
  const std::filesystem::path folder = std::filesystem::path(OX_SOURCE_DIR) / "resources/i18n/plugin";
  int catalogues = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".json") continue;
    ++catalogues;
    SCOPED_TRACE(file.path().filename().string());
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::set<std::string> ids;
    for (const auto& entry : nlohmann::json::parse(bytes.str()))
      ids.insert(entry.at("id").get<std::string>());
    for (const CommandEntry& e : plugin::metadata::CommandTable()) {
      EXPECT_EQ(ids.count(std::string(e.description)), 1u) << e.name << ": " << e.description;
    }
  }
  EXPECT_EQ(catalogues, 10);
}

}  // namespace
