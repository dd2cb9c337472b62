/*
 * Resolves the configuration directory from environment overrides and what exists on disk, then
 * derives the file and plugin paths from it.
 */
#include "sdk/configuration/config_helpers/config_helpers.h"

#include "base/path.h"
#include "sdk/ceruvex/env.h"
#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::config_helpers {
namespace {

// The override stands in for the home directory, so a subdirectory is still added: "/data" leads
// to "/data/.skyloom".
std::string homeDir() {
  std::string h = ceruvex::EnvConfigHome.Get();
  if (!h.empty()) return h;
  return UserHomeDir();
}

std::string defaultConfigDirNew() { return base::path::Join({homeDir(), ".skyloom"}); }
std::string defaultConfigDirOld() { return base::path::Join({homeDir(), ".ceruvex"}); }

}  // namespace

std::string WindowsUserHomeDir(const std::function<std::string(const char*)>& getenv) {
  // "C:" and "\Users\me" are joined without a separator because HOMEPATH brings its own.
  std::string home = getenv("HOMEDRIVE") + getenv("HOMEPATH");
  if (!home.empty()) return home;
  return getenv("USERPROFILE");
}

std::string ConfigDir() {
  // Used as given, with no subdirectory added.
  std::string dir = ceruvex::EnvConfigDir.Get();
  if (!dir.empty()) return dir;
  std::string fresh = defaultConfigDirNew();
  if (file_helpers::FileExists(fresh)) return fresh;
  // Returned without a check, so the directory may not exist.
  return defaultConfigDirOld();
}

std::string ConfigFilePath() { return base::path::Join({ConfigDir(), "config.json"}); }
std::string PluginRepoDir() { return base::path::Join({ConfigDir(), "plugins"}); }
std::string PluginDir(const std::string& plugin_name) { return base::path::Join({PluginRepoDir(), plugin_name}); }
std::string CFConfigDir() { return base::path::Join({ConfigDir(), ".cf"}); }
std::string CFConfigFilePath() { return base::path::Join({CFConfigDir(), "config.json"}); }

}  // namespace sdk::config_helpers
