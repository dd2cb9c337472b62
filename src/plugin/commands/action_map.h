// The actions behind the catalogue's command names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/cli/command.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands {

class actionMap {
 public:
  // Copies every entry of other into this map; an existing name is replaced.
  void append(const actionMap& other);
  void set(const std::string& name, base::cli::Action action) { actions_[name] = std::move(action); }
  const base::cli::Action* find(const std::string& name) const;
  size_t size() const { return actions_.size(); }

 private:
  std::map<std::string, base::cli::Action> actions_;
};

// Builds the action map of one resource kind for a command run.
using ActionMapProvider = actionMap (*)(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui);

// The resource kinds' maps, in the order they are appended: connections,
// gateways, locations.
std::vector<ActionMapProvider> ActionMapProviders();

}  // namespace plugin::commands
