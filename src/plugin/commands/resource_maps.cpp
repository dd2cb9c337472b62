#include "plugin/commands/action_map.h"

namespace plugin::commands {

std::vector<ActionMapProvider> ActionMapProviders() { return {}; }

}  // namespace plugin::commands
