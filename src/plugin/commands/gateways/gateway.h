// The gateway commands: gateways (list), gateway (show), gateway-create,
// gateway-update and gateway-delete. One command object per command run.
#pragma once

#include <memory>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "client/gateway/gateway_client.h"
#include "models/gateway.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/table.h"
#include "plugin/commands/gateways/endpoint.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands::gateways {

class Gateway {
 public:
  Gateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
          std::unique_ptr<client::gateway::GatewayClient> client, std::string version);

  base::ErrorPtr List(base::cli::Context& c);
  base::ErrorPtr Get(base::cli::Context& c);
  base::ErrorPtr Create(base::cli::Context& c);
  base::ErrorPtr Delete(base::cli::Context& c);
  base::ErrorPtr Set(base::cli::Context& c);

  // The gateway view: a blank header line, then eight label/value rows.
  void print(const models::Gateway& gateway);
  void print(const models::Gateway& gateway, sdk::terminal::Writer& out);
  // One gateway's key/value view as a table of its own, written by a table
  // the listing reuses from one gateway to the next.
  void print(const models::Gateway& gateway, sdk::terminal::PrintableTable& table);

  sdk::terminal::UI& UI;
  sdk::plugin::PluginContext& Context;
  std::unique_ptr<client::gateway::GatewayClient> Client;
  std::string Version;
};

// A command object for one run: the service endpoint from
// SKYLOOM_OX_API_ENDPOINT (else the public host) followed by "/v1", the API
// version from SKYLOOM_OX_VERSION (else 2020-03-31).
Gateway NewGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace plugin::commands::gateways
