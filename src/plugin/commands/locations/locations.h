// The location commands: locations (list) and location (one location with
// its local connection locations). One command object per command run.
#pragma once

#include <memory>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "client/locations/locations_client.h"
#include "models/location_detail.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands::locations {

class Locations {
 public:
  Locations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
            std::unique_ptr<client::locations::LocationsClient> client, std::string version);

  base::ErrorPtr List(base::cli::Context& c);
  base::ErrorPtr Get(base::cli::Context& c);

  // The detail view: the location's table, the heading of the local
  // connection locations, and their table when the service sent a list.
  void print(const models::LocationDetail& location);

  sdk::terminal::UI& UI;
  sdk::plugin::PluginContext& Context;
  std::unique_ptr<client::locations::LocationsClient> Client;
  std::string Version;
};

// A command object for one run, with the endpoint and version of the
// gateway commands.
Locations NewLocations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace plugin::commands::locations
