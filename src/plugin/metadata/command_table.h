// The command table: every command of the plug-in, its catalogue record and
// its action in one entry. A new command is one more entry here (with its
// operation on the resource's command object and its texts in the
// catalogues); the metadata, the help, the dispatch and the tests' lists of
// commands follow from it.
//
// The table is written over the binding of its actions: Action<New,
// Operation>::Run is the runner of a resource command (New makes the
// resource's command object for the run, Operation is the member it calls),
// Help the runner of help. The program's table (command_table.cpp, read
// through CommandTable()) binds them to the commands; the build's metadata
// generator (tools/metadata_generator), which reads only the records, binds
// runners that run nothing and so needs none of the command run.
#pragma once

#include "plugin/commands/connections/connection.h"
#include "plugin/commands/gateways/gateway.h"
#include "plugin/commands/locations/locations.h"
#include "plugin/metadata/catalogue.h"

namespace plugin::metadata::command_table {

namespace connections = plugin::commands::connections;
namespace gateways = plugin::commands::gateways;
namespace locations = plugin::commands::locations;

template <template <auto New, auto Operation> class Action, RunnerFunction& Help>
inline constexpr CommandEntry kEntries[] = {
    // Module connections.
    {"connections",
     "cs",
     "Connections",
     "List all connections",
     "connections GATEWAY_ID [--output json]",
     {&Flags::OutputJSON},
     Action<connections::NewConnection, &connections::Connection::List>::Run},
    {"connection",
     "c",
     "Connections",
     "View details of a connection",
     "connection GATEWAY_ID CONNECTION_ID [--output json]",
     {&Flags::OutputJSON},
     Action<connections::NewConnection, &connections::Connection::Get>::Run},
    {"connection-create",
     "cc",
     "Connections",
     "Create a connection",
     "connection-create GATEWAY_ID --name NAME --network-id NETWORK_ID --network-type NETWORK_TYPE [--output "
     "json]",
     {&Flags::ConnectionName, &Flags::ConnectionNetworkID, &Flags::ConnectionNetworkType, &Flags::OutputJSON},
     Action<connections::NewConnection, &connections::Connection::Create>::Run},
    {"connection-delete",
     "cd",
     "Connections",
     "Delete a connection",
     "connection-delete GATEWAY_ID CONNECTION_ID [-f, --force]",
     {&Flags::FLAG_FORCE},
     Action<connections::NewConnection, &connections::Connection::Delete>::Run},
    {"connection-update",
     "cu",
     "Connections",
     "Update a connection",
     "connection-update GATEWAY_ID CONNECTION_ID [--name NAME] [--output json]",
     {&Flags::ConnectionName, &Flags::OutputJSON},
     Action<connections::NewConnection, &connections::Connection::Set>::Run},
    {"connection-approve",
     "ca",
     "Connections",
     "Approve connection request as network owner",
     "connection-approve GATEWAY_ID CONNECTION_ID",
     {},
     Action<connections::NewConnection, &connections::Connection::Approve>::Run},
    {"connection-reject",
     "cr",
     "Connections",
     "Reject connection request as network owner",
     "connection-reject GATEWAY_ID CONNECTION_ID",
     {},
     Action<connections::NewConnection, &connections::Connection::Reject>::Run},

    // Module gateways.
    {"gateways",
     "gws",
     "Gateways",
     "List all gateways",
     "gateways [--output json]",
     {&Flags::OutputJSON},
     Action<gateways::NewGateway, &gateways::Gateway::List>::Run},
    {"gateway",
     "gw",
     "Gateways",
     "View details of a gateway",
     "gateway GATEWAY_ID [--output json]",
     {&Flags::OutputJSON},
     Action<gateways::NewGateway, &gateways::Gateway::Get>::Run},
    {"gateway-create",
     "gwc",
     "Gateways",
     "Create a gateway",
     "gateway-create --name NAME --location LOCATION [--routing ROUTING] [--resource-group-id RES_GROUP_ID] "
     "[--output json]",
     {&Flags::GatewayName, &Flags::GatewayLocation, &Flags::GatewayRouting, &Flags::GatewayResourceGroupID,
      &Flags::OutputJSON},
     Action<gateways::NewGateway, &gateways::Gateway::Create>::Run},
    {"gateway-delete",
     "gwd",
     "Gateways",
     "Delete a gateway",
     "gateway-delete GATEWAY_ID [-f, --force]",
     {&Flags::FLAG_FORCE},
     Action<gateways::NewGateway, &gateways::Gateway::Delete>::Run},
    {"gateway-update",
     "gwu",
     "Gateways",
     "Update a gateway",
     "gateway-update GATEWAY_ID [--name NAME] [--routing (global|local)] [--output json]",
     {&Flags::GatewayName, &Flags::GatewayRouting, &Flags::OutputJSON},
     Action<gateways::NewGateway, &gateways::Gateway::Set>::Run},

    // Module locations.
    {"locations",
     "locs",
     "Locations",
     "Lists locations for Ostrel Gateway service",
     "locations [--output json]",
     {&Flags::OutputJSON},
     Action<locations::NewLocations, &locations::Locations::List>::Run},
    {"location",
     "loc",
     "Locations",
     "Retrieves location specific information",
     "location NAME [--output json]",
     {&Flags::OutputJSON},
     Action<locations::NewLocations, &locations::Locations::Get>::Run},

    // Module common: help, always the last entry.
    {"help", "h", "ox", "Show help", "help [COMMAND]", {}, Help},
};

}  // namespace plugin::metadata::command_table
