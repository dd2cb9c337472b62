/*
 * Gathers the action-map providers of the connection, gateway and location commands as functions,
 * without calling any of them here.
 */
#include "plugin/commands/action_map.h"
#include "plugin/commands/connections/connection.h"
#include "plugin/commands/gateways/gateway.h"
#include "plugin/commands/locations/locations.h"

namespace plugin::commands {

std::vector<ActionMapProvider> ActionMapProviders() {
  return {connections::getConnectionMap, gateways::getGatewayMap, locations::getLocationsMap};
}

}  // namespace plugin::commands
