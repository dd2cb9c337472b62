// The one static description of the plug-in's command surface: commands,
// flags, the namespace, the plug-in aliases and the two help templates.
// Built once at start-up with the plug-in's translation function, read-only
// afterwards.
#pragma once

#include <string>
#include <vector>

#include "base/cli/command.h"
#include "sdk/plugin/plugin.h"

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

struct Commands {
  base::cli::Command CMD_CONNECTIONS_LIST;
  base::cli::Command CMD_CONNECTIONS_SHOW;
  base::cli::Command CMD_CONNECTIONS_CREATE;
  base::cli::Command CMD_CONNECTIONS_DELETE;
  base::cli::Command CMD_CONNECTIONS_SET;
  base::cli::Command CMD_CONNECTIONS_APPROVE;
  base::cli::Command CMD_CONNECTIONS_REJECT;
  base::cli::Command CMD_GATEWAYS_LIST;
  base::cli::Command CMD_GATEWAYS_SHOW;
  base::cli::Command CMD_GATEWAYS_CREATE;
  base::cli::Command CMD_GATEWAYS_DELETE;
  base::cli::Command CMD_GATEWAYS_SET;
  base::cli::Command CMD_LOCATIONS_LIST;
  base::cli::Command CMD_LOCATIONS_GET;
  base::cli::Command CMD_IS_HELP;
};

// Builds (or rebuilds) the catalogue with the plug-in's current translation
// function. Called once at start-up, right after the plug-in's T is bound.
void InitCatalogue();

const Flags& GetFlags();
const Commands& GetCommands();

// "${COMMAND_NAME} ox ", the usage prefix.
std::string Cliprefix();

// The 14 resource commands sorted by name, then help.
std::vector<base::cli::Command> GetCLICommands();
std::vector<sdk::plugin::Command> GetPluginCommands();
std::vector<sdk::plugin::Command> getPluginCommands(const std::vector<base::cli::Command>& commands);

const std::vector<std::string>& PluginAliases();
const std::vector<sdk::plugin::Namespace>& Namespaces();
const std::string& HelpTemplate();
const std::string& SubcommandHelpTemplate();

}  // namespace plugin::metadata
