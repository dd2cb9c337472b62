// The program's command table: the entries of command_table.h with their
// actions bound to the commands.
#include "plugin/metadata/command_table.h"

#include <algorithm>
#include <iterator>

#include "plugin/commands/run.h"

namespace plugin::metadata {
namespace {

// A resource command's action: the resource's command object for this run
// (made by New), then the operation for the command's name.
template <auto New, auto Operation>
struct Action {
  static base::ErrorPtr Run(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, base::cli::Context& parsed) {
    return (New(ui, context).*Operation)(parsed);
  }
};

constexpr const auto& kTable = command_table::kEntries<Action, plugin::commands::RunHelp>;

// Checks that a name or alias answers to one command only, and that each
// usage text begins with its command's name.
consteval bool NamesAreDistinct() {
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    for (std::size_t j = 0; j < std::size(kTable); ++j) {
      if (kTable[i].alias == kTable[j].name) return false;
      if (i != j && (kTable[i].name == kTable[j].name || kTable[i].alias == kTable[j].alias)) return false;
    }
  }
  return true;
}

consteval bool UsagesBeginWithTheirNames() {
  return std::all_of(std::begin(kTable), std::end(kTable), [](const CommandEntry& e) {
    return e.usage.substr(0, e.name.size()) == e.name &&
           (e.usage.size() == e.name.size() || e.usage[e.name.size()] == ' ');
  });
}

static_assert(std::size(kTable) >= 1 && std::end(kTable)[-1].name == "help",
              "help is the table's last entry");
static_assert(NamesAreDistinct(), "two commands answer to the same name or alias");
static_assert(UsagesBeginWithTheirNames(), "a usage text does not begin with its command's name");

}  // namespace

std::span<const CommandEntry> CommandTable() { return kTable; }

}  // namespace plugin::metadata
