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
  Commands commands;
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

Command Make(const std::string& name, const std::string& alias, const std::string& category,
             const std::string& description, const std::string& usage, std::vector<Flag> flags) {
  Command c;
  c.Name = name;
  c.Aliases = {alias};
  c.Category = category;
  c.Description = T(description);
  c.Usage = Cliprefix() + usage;
  c.Flags = std::move(flags);
  return c;
}

void Build() {
  State& s = S();
  Flags& f = s.flags;
  // Module common: flag definitions and the help command.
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

  Commands& c = s.commands;
  c.CMD_IS_HELP = Make("help", "h", "ox", "Show help", "help [COMMAND]", {});

  // Modules connections, gateways, locations.
  c.CMD_CONNECTIONS_LIST = Make("connections", "cs", "Connections", "List all connections",
                                "connections GATEWAY_ID [--output json]", {f.OutputJSON});
  c.CMD_CONNECTIONS_SHOW = Make("connection", "c", "Connections", "View details of a connection",
                                "connection GATEWAY_ID CONNECTION_ID [--output json]", {f.OutputJSON});
  c.CMD_CONNECTIONS_CREATE =
      Make("connection-create", "cc", "Connections", "Create a connection",
           "connection-create GATEWAY_ID --name NAME --network-id NETWORK_ID --network-type NETWORK_TYPE [--output json]",
           {f.ConnectionName, f.ConnectionNetworkID, f.ConnectionNetworkType, f.OutputJSON});
  c.CMD_CONNECTIONS_DELETE = Make("connection-delete", "cd", "Connections", "Delete a connection",
                                  "connection-delete GATEWAY_ID CONNECTION_ID [-f, --force]", {f.FLAG_FORCE});
  c.CMD_CONNECTIONS_SET =
      Make("connection-update", "cu", "Connections", "Update a connection",
           "connection-update GATEWAY_ID CONNECTION_ID [--name NAME] [--output json]", {f.ConnectionName, f.OutputJSON});
  c.CMD_CONNECTIONS_APPROVE = Make("connection-approve", "ca", "Connections",
                                   "Approve connection request as network owner",
                                   "connection-approve GATEWAY_ID CONNECTION_ID", {});
  c.CMD_CONNECTIONS_REJECT = Make("connection-reject", "cr", "Connections", "Reject connection request as network owner",
                                  "connection-reject GATEWAY_ID CONNECTION_ID", {});
  c.CMD_GATEWAYS_LIST =
      Make("gateways", "gws", "Gateways", "List all gateways", "gateways [--output json]", {f.OutputJSON});
  c.CMD_GATEWAYS_SHOW = Make("gateway", "gw", "Gateways", "View details of a gateway",
                             "gateway GATEWAY_ID [--output json]", {f.OutputJSON});
  c.CMD_GATEWAYS_CREATE = Make(
      "gateway-create", "gwc", "Gateways", "Create a gateway",
      "gateway-create --name NAME --location LOCATION [--routing ROUTING] [--resource-group-id RES_GROUP_ID] [--output "
      "json]",
      {f.GatewayName, f.GatewayLocation, f.GatewayRouting, f.GatewayResourceGroupID, f.OutputJSON});
  c.CMD_GATEWAYS_DELETE = Make("gateway-delete", "gwd", "Gateways", "Delete a gateway",
                               "gateway-delete GATEWAY_ID [-f, --force]", {f.FLAG_FORCE});
  c.CMD_GATEWAYS_SET = Make("gateway-update", "gwu", "Gateways", "Update a gateway",
                            "gateway-update GATEWAY_ID [--name NAME] [--routing (global|local)] [--output json]",
                            {f.GatewayName, f.GatewayRouting, f.OutputJSON});
  c.CMD_LOCATIONS_LIST = Make("locations", "locs", "Locations", "Lists locations for Ostrel Gateway service",
                              "locations [--output json]", {f.OutputJSON});
  c.CMD_LOCATIONS_GET = Make("location", "loc", "Locations", "Retrieves location specific information",
                             "location NAME [--output json]", {f.OutputJSON});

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
const Commands& GetCommands() { return Built().commands; }

std::string Cliprefix() { return "${COMMAND_NAME} ox "; }

std::vector<Command> GetCLICommands() {
  const Commands& c = Built().commands;
  std::vector<Command> list = {
      c.CMD_CONNECTIONS_LIST,   c.CMD_CONNECTIONS_SHOW, c.CMD_CONNECTIONS_CREATE, c.CMD_CONNECTIONS_DELETE,
      c.CMD_CONNECTIONS_SET,    c.CMD_CONNECTIONS_APPROVE, c.CMD_CONNECTIONS_REJECT, c.CMD_GATEWAYS_LIST,
      c.CMD_GATEWAYS_SHOW,      c.CMD_GATEWAYS_CREATE, c.CMD_GATEWAYS_DELETE,    c.CMD_GATEWAYS_SET,
      c.CMD_LOCATIONS_LIST,     c.CMD_LOCATIONS_GET,
  };
  // commandSorter: ascending byte order of the names.
  std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.Name < b.Name; });
  list.push_back(c.CMD_IS_HELP);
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
