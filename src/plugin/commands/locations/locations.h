// The location commands: locations (list) and location (one location with
// its local connection locations). One command object per command run.
#pragma once

#include <memory>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "client/locations/locations_client.h"
#include "models/location_detail.h"
#include "plugin/commands/command_object.h"

namespace plugin::commands::locations {

class Locations : public CommandObject<client::locations::LocationsClient> {
 public:
  using CommandObject::CommandObject;

  base::ErrorPtr List(base::cli::Context& c);
  base::ErrorPtr Get(base::cli::Context& c);

  // The detail view: the location's table, the heading of the local
  // connection locations, and their table when the service sent a list.
  void print(const models::LocationDetail& location);
};

// A command object for one run, with the endpoint and version of the
// gateway commands.
Locations NewLocations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace plugin::commands::locations
