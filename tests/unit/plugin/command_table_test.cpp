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

#include "plugin/commands/run.h"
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
