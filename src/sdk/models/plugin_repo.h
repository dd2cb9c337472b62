// A plug-in repository entry ("PluginRepos" of both configuration files).
#pragma once

#include <string>

namespace sdk::models {

struct PluginRepo {
  std::string Name;
  std::string URL;

  friend bool operator==(const PluginRepo&, const PluginRepo&) = default;
};

}  // namespace sdk::models
