#include "plugin/metadata/catalogue.h"

#include <algorithm>

#include "plugin/i18n/i18n.h"

namespace plugin::metadata {
namespace {

using base::cli::BoolFlag;
using base::cli::Command;
using base::cli::Flag;
using base::cli::StringFlag;
using plugin::i18n::T;

struct State {
  Flags flags;
  std::vector<CatalogueCommand> commands;
  std::vector<std::string> aliases{"ox"};
  std::vector<sdk::plugin::Namespace> namespaces;
  std::string help_template;
  std::string subcommand_help_template;
  bool built = false;
};

State& S() {
  static State s;
  return s;
}

Command Record(const CommandEntry& e, const Flags& flags) {
  Command c;
  c.Name = e.name;
  c.Aliases = {std::string(e.alias)};
  c.Category = e.category;
  c.Description = T(std::string(e.description));
  c.Usage = Cliprefix() + std::string(e.usage);
  for (FlagField f : e.FlagFields()) c.Flags.push_back(flags.*f);
  return c;
}

void Build() {
  State& s = S();
  Flags& f = s.flags;
  // Module common: flag definitions.
  f.FLAG_FORCE = BoolFlag("force, f", T("Force the operation without confirmation"));
  f.OutputJSON = StringFlag("output", T("Specify output format, only 'json' supported"));
  f.ConnectionName = StringFlag("name", T("Name of the connection"));
  f.ConnectionNetworkID = StringFlag(
      "network-id",
      T("ID of network connection (For classic: DO NOT SET.  For VPC: use CRN.  To find CRN: 'skyloom vnet vpc "
        "$vpc_id --json')"));
  f.ConnectionNetworkType = StringFlag("network-type", T("Network type of the connection (vpc | classic)"));
  f.GatewayName = StringFlag("name", T("Name of the gateway"));
  f.GatewayLocation = StringFlag("location", T("Location of the gateway (possible values: 'skyloom ox locations')"));
  f.GatewayRouting = StringFlag(
      "routing", T("Gateway routing of resources (global | local). Select global to connect resources across regions."));
  f.GatewayResourceGroupID = StringFlag(
      "resource-group-id", T("Gateway resource group ID (uses default resource group if not specified)"));
  f.GatewayType = StringFlag("type", T("Type of the gateway"));

  // The commands, each with copies of its flags: the resource commands in
  // ascending byte order of their names (commandSorter), then help, which
  // the table holds last.
  const std::span<const CommandEntry> table = CommandTable();
  s.commands.clear();
  s.commands.reserve(table.size());
  for (const CommandEntry& e : table) s.commands.push_back({Record(e, f), e.run});
  std::sort(s.commands.begin(), s.commands.end() - 1,
            [](const CatalogueCommand& a, const CatalogueCommand& b) { return a.record.Name < b.record.Name; });

  // Module metadata: the namespace and the two help templates.
  sdk::plugin::Namespace ns;
  ns.Name = "ox";
  ns.Description = T("Manage Ostrel Gateway service");
  s.namespaces = {ns};

  s.help_template = T("NAME:") +
                    "\n    {{.Name}}{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}} - {{.Description}}\n\n" +
                    T("USAGE:") + "\n    {{.Usage}}\n{{with .VisibleFlags}}\n" + T("OPTIONS:") +
                    "\n{{range .}}   {{.}}\n{{end}}{{end}}\n";
  s.subcommand_help_template =
      T("NAME:") + "\n   {{.Name}} - {{.Usage}}\n" + T("USAGE:") +
      "\n   {{.Name}} command [arguments...] [command options]\n{{if .Commands}}\n" + T("COMMANDS:") +
      "\n   {{range .VisibleCommands}}{{.Name}}{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}}{{ \"\\t\" }} "
      "{{.Description}}\n   {{end}}\n" +
      T("Enter '{{.CmdHelp}}' for more information about a command.", {{"CmdHelp", "{{.Name}} help [command]"}}) +
      "{{end}}\n\n";
  s.built = true;
}

const State& Built() {
  if (!S().built) Build();
  return S();
}

}  // namespace

void InitCatalogue() { Build(); }

const Flags& GetFlags() { return Built().flags; }
const std::vector<CatalogueCommand>& CatalogueCommands() { return Built().commands; }

std::string Cliprefix() { return "${COMMAND_NAME} ox "; }

std::vector<Command> GetCLICommands() {
  std::vector<Command> list;
  list.reserve(Built().commands.size());
  for (const CatalogueCommand& c : Built().commands) list.push_back(c.record);
  return list;
}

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

const std::vector<std::string>& PluginAliases() { return Built().aliases; }
const std::vector<sdk::plugin::Namespace>& Namespaces() { return Built().namespaces; }
const std::string& HelpTemplate() { return Built().help_template; }
const std::string& SubcommandHelpTemplate() { return Built().subcommand_help_template; }

}  // namespace plugin::metadata
