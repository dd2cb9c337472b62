// The command table: every command of the plug-in, its catalogue record and
// its action in one entry. A new command is one more entry here (with its
// operation on the resource's command object and its texts in the
// catalogues); the metadata, the help, the dispatch and the tests' lists of
// commands follow from it.
#include <algorithm>

#include "plugin/commands/connections/connection.h"
#include "plugin/commands/gateways/gateway.h"
#include "plugin/commands/locations/locations.h"
#include "plugin/commands/run.h"
#include "plugin/metadata/catalogue.h"

namespace plugin::metadata {
namespace {

namespace connections = plugin::commands::connections;
namespace gateways = plugin::commands::gateways;
namespace locations = plugin::commands::locations;

// A resource command's action: the resource's command object for this run
// (made by New), then the operation for the command's name.
template <auto New, auto Operation>
base::ErrorPtr Run(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, base::cli::Context& parsed) {
  return (New(ui, context).*Operation)(parsed);
}

template <auto Operation>
constexpr RunnerFunction& kConnection = Run<connections::NewConnection, Operation>;
template <auto Operation>
constexpr RunnerFunction& kGateway = Run<gateways::NewGateway, Operation>;
template <auto Operation>
constexpr RunnerFunction& kLocations = Run<locations::NewLocations, Operation>;

constexpr CommandEntry kTable[] = {
    // Module connections.
    {"connections",
     "cs",
     "Connections",
     "List all connections",
     "connections GATEWAY_ID [--output json]",
     {&Flags::OutputJSON},
     kConnection<&connections::Connection::List>},
    {"connection",
     "c",
     "Connections",
     "View details of a connection",
     "connection GATEWAY_ID CONNECTION_ID [--output json]",
     {&Flags::OutputJSON},
     kConnection<&connections::Connection::Get>},
    {"connection-create",
     "cc",
     "Connections",
     "Create a connection",
     "connection-create GATEWAY_ID --name NAME --network-id NETWORK_ID --network-type NETWORK_TYPE [--output "
     "json]",
     {&Flags::ConnectionName, &Flags::ConnectionNetworkID, &Flags::ConnectionNetworkType, &Flags::OutputJSON},
     kConnection<&connections::Connection::Create>},
    {"connection-delete",
     "cd",
     "Connections",
     "Delete a connection",
     "connection-delete GATEWAY_ID CONNECTION_ID [-f, --force]",
     {&Flags::FLAG_FORCE},
     kConnection<&connections::Connection::Delete>},
    {"connection-update",
     "cu",
     "Connections",
     "Update a connection",
     "connection-update GATEWAY_ID CONNECTION_ID [--name NAME] [--output json]",
     {&Flags::ConnectionName, &Flags::OutputJSON},
     kConnection<&connections::Connection::Set>},
    {"connection-approve",
     "ca",
     "Connections",
     "Approve connection request as network owner",
     "connection-approve GATEWAY_ID CONNECTION_ID",
     {},
     kConnection<&connections::Connection::Approve>},
    {"connection-reject",
     "cr",
     "Connections",
     "Reject connection request as network owner",
     "connection-reject GATEWAY_ID CONNECTION_ID",
     {},
     kConnection<&connections::Connection::Reject>},

    // Module gateways.
    {"gateways",
     "gws",
     "Gateways",
     "List all gateways",
     "gateways [--output json]",
     {&Flags::OutputJSON},
     kGateway<&gateways::Gateway::List>},
    {"gateway",
     "gw",
     "Gateways",
     "View details of a gateway",
     "gateway GATEWAY_ID [--output json]",
     {&Flags::OutputJSON},
     kGateway<&gateways::Gateway::Get>},
    {"gateway-create",
     "gwc",
     "Gateways",
     "Create a gateway",
     "gateway-create --name NAME --location LOCATION [--routing ROUTING] [--resource-group-id RES_GROUP_ID] "
     "[--output json]",
     {&Flags::GatewayName, &Flags::GatewayLocation, &Flags::GatewayRouting, &Flags::GatewayResourceGroupID,
      &Flags::OutputJSON},
     kGateway<&gateways::Gateway::Create>},
    {"gateway-delete",
     "gwd",
     "Gateways",
     "Delete a gateway",
     "gateway-delete GATEWAY_ID [-f, --force]",
     {&Flags::FLAG_FORCE},
     kGateway<&gateways::Gateway::Delete>},
    {"gateway-update",
     "gwu",
     "Gateways",
     "Update a gateway",
     "gateway-update GATEWAY_ID [--name NAME] [--routing (global|local)] [--output json]",
     {&Flags::GatewayName, &Flags::GatewayRouting, &Flags::OutputJSON},
     kGateway<&gateways::Gateway::Set>},

    // Module locations.
    {"locations",
     "locs",
     "Locations",
     "Lists locations for Ostrel Gateway service",
     "locations [--output json]",
     {&Flags::OutputJSON},
     kLocations<&locations::Locations::List>},
    {"location",
     "loc",
     "Locations",
     "Retrieves location specific information",
     "location NAME [--output json]",
     {&Flags::OutputJSON},
     kLocations<&locations::Locations::Get>},

    // Module common: help, always the last entry.
    {"help", "h", "ox", "Show help", "help [COMMAND]", {}, plugin::commands::RunHelp},
};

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
