// The one static description of the plug-in's command surface: commands,
// flags, the namespace, the plug-in aliases and the two help templates.
// Built with the plug-in's translation function as far as the run asks for
// it (see InitCatalogue), read-only afterwards.
//
// The commands come from one table (command_table.h): each entry is a
// command's catalogue record and its action together, so the metadata, the
// dispatch and the tests all read the same list, and an entry without an
// action does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cli/command.h"
#include "base/error.h"
#include "sdk/plugin/plugin.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::metadata {

// Flag definitions (module common).
struct Flags {
  base::cli::Flag FLAG_FORCE;
  base::cli::Flag OutputJSON;
  base::cli::Flag ConnectionName;
  base::cli::Flag ConnectionNetworkID;
  base::cli::Flag ConnectionNetworkType;
  base::cli::Flag GatewayName;
  base::cli::Flag GatewayLocation;
  base::cli::Flag GatewayRouting;
  base::cli::Flag GatewayResourceGroupID;
  base::cli::Flag GatewayType;
};

// What runs a command: given the run's context and UI, it serves the parsed
// command line (in practice: makes the resource's command object and calls
// the operation for the command's name).
using RunnerFunction = base::ErrorPtr(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui,
                                      base::cli::Context& parsed);
using Runner = RunnerFunction*;

// One of the flag definitions above.
using FlagField = base::cli::Flag Flags::*;

// One command of the table. Only constant entries exist (the constructor is
// evaluated by the compiler), and the constructor wants the runner as a
// function, which no null pointer converts to: a command without an action,
// with a null one or with too many flags is a compile error.
class CommandEntry {
 public:
  static constexpr std::size_t kMaxFlags = 6;

  consteval CommandEntry(std::string_view name, std::string_view alias, std::string_view category,
                         std::string_view description, std::string_view usage,
                         std::initializer_list<FlagField> flags, RunnerFunction& run)
      : name(name), alias(alias), category(category), description(description), usage(usage), run(&run) {
    if (name.empty() || alias.empty()) throw "a command needs a name and an alias";
    if (flags.size() > kMaxFlags) throw "more flags than CommandEntry::kMaxFlags";
    for (FlagField f : flags) {
      if (f == nullptr) throw "a null flag";
      flag_fields[flag_count++] = f;
    }
  }

  std::span<const FlagField> FlagFields() const { return {flag_fields.data(), flag_count}; }

  std::string_view name;
  std::string_view alias;
  std::string_view category;
  std::string_view description;  // a message identifier of the plug-in's catalogue
  std::string_view usage;        // after Cliprefix()
  Runner run;

 private:
  std::array<FlagField, kMaxFlags> flag_fields{};
  std::size_t flag_count = 0;
};

// Every command: the resource commands in any order, the help command last.
std::span<const CommandEntry> CommandTable();

// A command of the catalogue: its record for the framework (translated) and
// the runner of its table entry.
struct CatalogueCommand {
  base::cli::Command record;
  Runner run;
};

// Each part of the catalogue (a flag, a command's record, the namespace, a
// help template) is built with the plug-in's translation function bound at
// its first use, and kept. InitCatalogue drops what has been built, so that
// the next uses build it with the T bound then.
void InitCatalogue();

// Every flag definition.
const Flags& GetFlags();

// The catalogue's order: the resource commands sorted by name, then help.
// The number of commands; the table entry of the i-th (its names, without
// building its record); its record (built at the first call).
std::size_t CatalogueSize();
const CommandEntry& CatalogueEntryAt(std::size_t i);
const CatalogueCommand& CatalogueCommandAt(std::size_t i);

// Every command in the catalogue's order, all records built.
const std::vector<CatalogueCommand>& CatalogueCommands();

// "${COMMAND_NAME} ox ", the usage prefix.
std::string Cliprefix();

// The records of CatalogueCommands(), copied, without actions.
std::vector<base::cli::Command> GetCLICommands();
std::vector<sdk::plugin::Command> GetPluginCommands();
std::vector<sdk::plugin::Command> getPluginCommands(const std::vector<base::cli::Command>& commands);

const std::vector<std::string>& PluginAliases();
const std::vector<sdk::plugin::Namespace>& Namespaces();
const std::string& HelpTemplate();
const std::string& SubcommandHelpTemplate();

}  // namespace plugin::metadata
