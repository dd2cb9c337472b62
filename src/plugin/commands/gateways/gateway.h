// The gateway commands: gateways (list), gateway (show), gateway-create,
// gateway-update and gateway-delete. One command object per command run.
#pragma once

#include <memory>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "client/gateway/gateway_client.h"
#include "models/gateway.h"
#include "plugin/commands/command_object.h"
#include "sdk/terminal/table.h"

namespace plugin::commands::gateways {

class Gateway : public CommandObject<client::gateway::GatewayClient> {
 public:
  using CommandObject::CommandObject;

  base::ErrorPtr List(base::cli::Context& c);
  base::ErrorPtr Get(base::cli::Context& c);
  base::ErrorPtr Create(base::cli::Context& c);
  base::ErrorPtr Delete(base::cli::Context& c);
  base::ErrorPtr Set(base::cli::Context& c);

  // The gateway view: a blank header line, then eight label/value rows.
  void print(const models::Gateway& gateway);
  // One gateway's key/value view as a table of its own, written by a view
  // the listing reuses from one gateway to the next.
  void print(const models::Gateway& gateway, sdk::terminal::KeyValueView& table);
};

// A command object for one run: the service endpoint from
// SKYLOOM_OX_API_ENDPOINT (else the public host) followed by "/v1", the API
// version from SKYLOOM_OX_VERSION (else 2020-03-31).
Gateway NewGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace plugin::commands::gateways
