// The connection commands: connections (list), connection (show),
// connection-create, connection-update, connection-delete,
// connection-approve and connection-reject. One command object per command
// run.
#pragma once

#include <memory>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "client/connection/connection_client.h"
#include "models/connection.h"
#include "plugin/commands/command_object.h"
#include "sdk/terminal/table.h"

namespace plugin::commands::connections {

class Connection : public CommandObject<client::connection::ConnectionClient> {
 public:
  using CommandObject::CommandObject;

  base::ErrorPtr List(base::cli::Context& c);
  base::ErrorPtr Get(base::cli::Context& c);
  // Asks before connecting a network of another account than the gateway's.
  base::ErrorPtr Create(base::cli::Context& c);
  base::ErrorPtr Set(base::cli::Context& c);
  base::ErrorPtr Delete(base::cli::Context& c);
  // Shows the originating account of the request and always asks.
  base::ErrorPtr Approve(base::cli::Context& c);
  base::ErrorPtr Reject(base::cli::Context& c);

  // The connection view: a blank header line, then five rows, plus the
  // network account and the request status when the service gave them.
  void print(const models::Connection& connection);
  // One connection's key/value view as a table of its own, written by a view
  // the listing reuses from one connection to the next.
  void print(const models::Connection& connection, sdk::terminal::KeyValueView& table);
};

// A command object for one run, with the gateway commands' endpoint and API
// version.
Connection NewConnection(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace plugin::commands::connections
