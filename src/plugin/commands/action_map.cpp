/*
 * Merges and looks up actions by command name; a pointer from find stays valid while its map entry
 * exists.
 */
#include "plugin/commands/action_map.h"

namespace plugin::commands {

void actionMap::append(const actionMap& other) {
  for (const auto& [name, action] : other.actions_) actions_[name] = action;
}

const base::cli::Action* actionMap::find(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : &it->second;
}

}  // namespace plugin::commands
