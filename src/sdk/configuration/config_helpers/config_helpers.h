// Where the host keeps its configuration: the directory (SKYLOOM_CONFIG_HOME,
// else ".skyloom" in the home directory, else the legacy ".ceruvex") and the
// paths derived from it. Everything is computed afresh at every call.
#pragma once

#include <functional>
#include <string>

namespace sdk::config_helpers {

std::string ConfigDir();
std::string ConfigFilePath();
std::string PluginRepoDir();
std::string PluginDir(const std::string& plugin_name);
std::string CFConfigDir();
std::string CFConfigFilePath();

// The operating-system user's home directory: on Linux, HOME, else the
// password database entry of the current user; on Windows, the rule below
// over the process environment.
std::string UserHomeDir();

// The Windows rule, kept as a pure function over an environment lookup:
// HOMEDRIVE + HOMEPATH when non-empty, else USERPROFILE.
std::string WindowsUserHomeDir(const std::function<std::string(const char*)>& getenv);

}  // namespace sdk::config_helpers
