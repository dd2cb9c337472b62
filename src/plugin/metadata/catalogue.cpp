/*
 * Turns the constant command table and flag definitions into translated records, help templates
 * and the namespace, building each part when it is first asked for. All of it lives in the one
 * State behind S(): FlagOf fills the flags, Ordered sorts the table's indices, and
 * CatalogueCommandAt joins the two into a command's record. GetCLICommands and GetPluginCommands
 * then copy those records out. Texts keep the language T had when they were built, so T has to be
 * bound before the first use, or InitCatalogue called after rebinding.
 */
#include "plugin/metadata/catalogue.h"

#include <algorithm>
#include <array>
#include <optional>

#include "plugin/i18n/i18n.h"

namespace plugin::metadata {
namespace {

using base::cli::BoolFlag;
using base::cli::Command;
using base::cli::Flag;
using base::cli::StringFlag;
using plugin::i18n::T;

// The flag definitions (module common), each built with T at its first use.
struct FlagDefinition {
  FlagField field;
  bool is_bool;
  const char* name;
  const char* usage;  // a message identifier of the plug-in's catalogue
};

// Definitions are found by member pointer, not by name, since ConnectionName and GatewayName are
// both called "name" and differ only in their usage text.
constexpr FlagDefinition kFlagDefinitions[] = {
    {&Flags::FLAG_FORCE, true, "force, f", "Force the operation without confirmation"},
    {&Flags::OutputJSON, false, "output", "Specify output format, only 'json' supported"},
    {&Flags::ConnectionName, false, "name", "Name of the connection"},
    {&Flags::ConnectionNetworkID, false, "network-id",
     "ID of network connection (For classic: DO NOT SET.  For VPC: use CRN.  To find CRN: 'skyloom vnet vpc "
     "$vpc_id --json')"},
    {&Flags::ConnectionNetworkType, false, "network-type", "Network type of the connection (vpc | classic)"},
    {&Flags::GatewayName, false, "name", "Name of the gateway"},
    {&Flags::GatewayLocation, false, "location", "Location of the gateway (possible values: 'skyloom ox locations')"},
    {&Flags::GatewayRouting, false, "routing",
     "Gateway routing of resources (global | local). Select global to connect resources across regions."},
    {&Flags::GatewayResourceGroupID, false, "resource-group-id",
     "Gateway resource group ID (uses default resource group if not specified)"},
    {&Flags::GatewayType, false, "type", "Type of the gateway"},
};
constexpr std::size_t kFlagCount = std::size(kFlagDefinitions);

// What has been built so far. A run needs little of it: a command's help
// needs that command's record and the command help template, an ordinary
// command its flags only, the metadata everything but the templates.
struct State {
  Flags flags;
  // Indexed by position in kFlagDefinitions, not by the order of the members in Flags.
  std::array<bool, kFlagCount> flag_built{};
  // The commands in the catalogue's order (resource commands by name, then
  // help): order[i] is the table index of the i-th, commands[i] its record
  // once built[i].
  std::vector<std::size_t> order;
  std::vector<CatalogueCommand> commands;
  std::vector<bool> built;
  // The number of true elements in built; it lets CatalogueCommands skip its loop once every
  // record exists.
  std::size_t built_count = 0;
  std::vector<std::string> aliases{"ox"};
  std::optional<std::vector<sdk::plugin::Namespace>> namespaces;
  std::optional<std::string> help_template;
  std::optional<std::string> subcommand_help_template;
};

State& S() {
  static State s;
  return s;
}

// Searches the definitions for the member, builds the flag in the shared State on the first
// request and returns a reference into that State. Commands that share a flag, such as OutputJSON,
// therefore cause one translation between them.
const Flag& FlagOf(FlagField field) {
  State& s = S();
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    const FlagDefinition& d = kFlagDefinitions[i];
    if (d.field != field) continue;
    if (!s.flag_built[i]) {
      s.flags.*field = d.is_bool ? BoolFlag(d.name, T(d.usage)) : StringFlag(d.name, T(d.usage));
      s.flag_built[i] = true;
    }
    return s.flags.*field;
  }
  // Every member of Flags has its definition above.
  static const Flag kUndefined;
  return kUndefined;
}

// The catalogue's order of the table, computed once: the resource commands
// in ascending byte order of their names (commandSorter), then help, which
// the table holds last.
State& Ordered() {
  State& s = S();
  // An empty order means "not computed yet"; the table holds at least help, so this block runs
  // once per State.
  if (s.order.empty()) {
    const std::span<const CommandEntry> table = CommandTable();
    s.order.resize(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) s.order[i] = i;
    // Sorts indices because the table itself is constant. Stopping at end() - 1 keeps help last
    // instead of between "gateways" and "location". Since '-' sorts before 's',
    // "connection-update" comes before "connections".
    std::sort(s.order.begin(), s.order.end() - 1,
              [&table](std::size_t a, std::size_t b) { return table[a].name < table[b].name; });
    // Sized once, here, so that building later records never moves the earlier ones, to which
    // CatalogueCommandAt has returned references.
    s.commands.resize(table.size());
    s.built.assign(table.size(), false);
  }
  return s;
}

// Only the description and the flag usages pass through T; name, alias, category and usage text
// are the same in every language. The usage of "location" becomes "${COMMAND_NAME} ox location
// NAME [--output json]".
Command Record(const CommandEntry& e) {
  Command c;
  c.Name = e.name;
  c.Aliases = {std::string(e.alias)};
  c.Category = e.category;
  c.Description = T(std::string(e.description));
  c.Usage = Cliprefix() + std::string(e.usage);
  c.Flags.reserve(e.FlagFields().size());
  for (FlagField f : e.FlagFields()) c.Flags.push_back(FlagOf(f));
  return c;
}

}  // namespace

// Replaces the whole State, so references obtained earlier from the getters must not be used after
// this call.
void InitCatalogue() { S() = State(); }

const Flags& GetFlags() {
  for (const FlagDefinition& d : kFlagDefinitions) FlagOf(d.field);
  return S().flags;
}

std::size_t CatalogueSize() { return CommandTable().size(); }

// An index past the last command makes at() throw std::out_of_range.
const CommandEntry& CatalogueEntryAt(std::size_t i) { return CommandTable()[Ordered().order.at(i)]; }

const CatalogueCommand& CatalogueCommandAt(std::size_t i) {
  State& s = Ordered();
  // The checked at() also guards the unchecked accesses below, as order, commands and built have
  // the same length.
  if (!s.built.at(i)) {
    const CommandEntry& e = CommandTable()[s.order[i]];
    s.commands[i] = {Record(e), e.run};
    s.built[i] = true;
    ++s.built_count;
  }
  return s.commands[i];
}

const std::vector<CatalogueCommand>& CatalogueCommands() {
  State& s = Ordered();
  // If only help has been built, the count is 1 of 15, and the loop builds the other 14.
  if (s.built_count < s.commands.size()) {
    for (std::size_t i = 0; i < s.commands.size(); ++i) CatalogueCommandAt(i);
  }
  return s.commands;
}

std::string Cliprefix() { return "${COMMAND_NAME} ox "; }

std::vector<Command> GetCLICommands() {
  const std::vector<CatalogueCommand>& commands = CatalogueCommands();
  std::vector<Command> list;
  list.reserve(commands.size());
  for (const CatalogueCommand& c : commands) list.push_back(c.record);
  return list;
}

// Flattens the tree: a command with subcommands is replaced by its descendants and does not appear
// itself. Records made by Record have no subcommands, so they map one to one.
std::vector<sdk::plugin::Command> getPluginCommands(const std::vector<Command>& commands) {
  std::vector<sdk::plugin::Command> out;
  for (const auto& cmd : commands) {
    if (!cmd.Subcommands.empty()) {
      auto sub = getPluginCommands(cmd.Subcommands);
      out.insert(out.end(), sub.begin(), sub.end());
      continue;
    }
    sdk::plugin::Command m;
    m.Namespace = "ox";
    m.Name = cmd.Name;
    // Only the first alias is passed on; a command without any gets an empty string.
    m.Alias = cmd.Aliases.empty() ? "" : cmd.Aliases.front();
    m.Description = cmd.Description;
    m.Usage = cmd.Usage;
    for (const auto& f : cmd.Flags) {
      m.Flags.push_back({f.Name, f.Usage, f.TakesValue(), false});
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<sdk::plugin::Command> GetPluginCommands() { return getPluginCommands(GetCLICommands()); }

const std::vector<std::string>& PluginAliases() { return S().aliases; }

const std::vector<sdk::plugin::Namespace>& Namespaces() {
  State& s = S();
  if (!s.namespaces) {
    // Module metadata: the namespace.
    sdk::plugin::Namespace ns;
    ns.Name = "ox";
    ns.Description = T("Manage Ostrel Gateway service");
    s.namespaces = std::vector<sdk::plugin::Namespace>{ns};
  }
  return *s.namespaces;
}

// Module metadata: the two help templates.
const std::string& HelpTemplate() {
  State& s = S();
  if (!s.help_template) {
    // Only the headings go through T; the template markup stays outside the translated texts, so a
    // translation cannot alter it.
    s.help_template = T("NAME:") +
                      "\n    {{.Name}}{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}} - {{.Description}}\n\n" +
                      T("USAGE:") + "\n    {{.Usage}}\n{{with .VisibleFlags}}\n" + T("OPTIONS:") +
                      "\n{{range .}}   {{.}}\n{{end}}{{end}}\n";
  }
  return *s.help_template;
}

const std::string& SubcommandHelpTemplate() {
  State& s = S();
  if (!s.subcommand_help_template) {
    // T replaces {{.CmdHelp}} with "{{.Name}} help [command]", which leaves {{.Name}} in the
    // finished template to be filled when the help is rendered.
    s.subcommand_help_template =
        T("NAME:") + "\n   {{.Name}} - {{.Usage}}\n" + T("USAGE:") +
        "\n   {{.Name}} command [arguments...] [command options]\n{{if .Commands}}\n" + T("COMMANDS:") +
        "\n   {{range .VisibleCommands}}{{.Name}}{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}}{{ \"\\t\" }} "
        "{{.Description}}\n   {{end}}\n" +
        T("Enter '{{.CmdHelp}}' for more information about a command.", {{"CmdHelp", "{{.Name}} help [command]"}}) +
        "{{end}}\n\n";
  }
  return *s.subcommand_help_template;
}

}  // namespace plugin::metadata
