/*
 * Binds the connection command names to the methods of Connection. Each action builds a new
 * command object when it runs, so the environment settings are read at that moment and no state
 * passes from one run to the next.
 */
#include "plugin/commands/connections/connection.h"

namespace plugin::commands::connections {

actionMap getConnectionMap(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui) {
  actionMap m;
  // These lambdas hold context and ui by reference, so both must outlive the returned map and its
  // copies.
  m.set("connections", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).List(c); });
  m.set("connection", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Get(c); });
  m.set("connection-create", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Create(c); });
  m.set("connection-delete", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Delete(c); });
  m.set("connection-update", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Set(c); });
  m.set("connection-approve",
        [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Approve(c); });
  m.set("connection-reject", [&context, &ui](base::cli::Context& c) { return NewConnection(ui, context).Reject(c); });
  return m;
}

}  // namespace plugin::commands::connections
