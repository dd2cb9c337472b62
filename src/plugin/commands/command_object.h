// What every command object holds for its one command run: the console, the
// plug-in context (account name and user e-mail for the announcements, and
// the API client's token), the operation client of its resource kind and
// the API version every request carries.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "plugin/commands/gateways/endpoint.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands {

template <class Operations>
class CommandObject {
 public:
  CommandObject(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
                std::unique_ptr<Operations> client, std::string version)
      : UI(ui), Context(context), Client(std::move(client)), Version(std::move(version)) {}

  sdk::terminal::UI& UI;
  sdk::plugin::PluginContext& Context;
  std::unique_ptr<Operations> Client;
  std::string Version;
};

// A command object for one run: its operation client made by new_client
// with the context, no HTTP client of its own and the service's base URL
// (ServiceBaseURL), and the API version (ServiceVersion).
template <class Command, class NewClient>
Command NewCommandObject(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context, NewClient new_client) {
  return Command(ui, context, new_client(context, nullptr, gateways::ServiceBaseURL()), gateways::ServiceVersion());
}

}  // namespace plugin::commands
