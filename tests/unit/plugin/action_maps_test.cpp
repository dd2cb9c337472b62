// The resource kinds' action maps together cover the catalogue: every
// command the host can register has an action behind it.
#include <gtest/gtest.h>

#include <string>

#include "plugin/commands/action_map.h"
#include "plugin/metadata/catalogue.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/ui.h"

namespace {

TEST(ActionMaps, EveryCatalogueCommandHasExactlyOneAction) {
  // The providers only capture the context and the UI; nothing is read.
  auto context = sdk::plugin::InitPluginContext("ox-cli");
  auto ui = sdk::terminal::NewStdUI();
  plugin::commands::actionMap all;
  size_t entries = 0;
  for (const auto& provider : plugin::commands::ActionMapProviders()) {
    const auto map = provider(*context, *ui);
    entries += map.size();
    all.append(map);
  }
  EXPECT_EQ(entries, all.size()) << "two resource kinds define the same action";
  size_t commands = 0;
  for (const auto& c : plugin::metadata::GetCLICommands()) {
    if (c.Name == "help") continue;
    ++commands;
    EXPECT_NE(all.find(c.Name), nullptr) << c.Name;
  }
  EXPECT_EQ(all.size(), commands) << "an action without a catalogue command";
}

}  // namespace
