// The host's record of installed plug-ins: "plugins/registry.json" in the
// configuration directory, kept apart from each plug-in's own directory.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace host {

struct RegisteredCommand {
  std::string name;
  std::vector<std::string> aliases;
  std::string description;
  std::string usage;
};

struct RegisteredNamespace {
  std::string name;
  std::vector<std::string> aliases;
  std::string description;
};

struct RegisteredPlugin {
  std::string name;
  std::vector<std::string> aliases;
  std::string version;
  std::string executable;  // absolute path of the installed copy
  std::vector<RegisteredNamespace> namespaces;
  std::vector<std::pair<std::string, RegisteredCommand>> commands;  // namespace, command
};

struct Registry {
  std::vector<RegisteredPlugin> plugins;

  // The plug-in that owns a namespace given by name or alias.
  const RegisteredPlugin* FindNamespace(const std::string& name_or_alias, std::string* namespace_name) const;
  const RegisteredPlugin* FindPlugin(const std::string& name) const;
};

std::string RegistryPath();

// A missing file is an empty registry; a damaged one is an error.
base::Result<Registry> LoadRegistry();
base::ErrorPtr SaveRegistry(const Registry& registry);

// Writes a whole file through a temporary file in the same directory and a
// rename, with the given mode.
base::ErrorPtr WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode);
// Creates the directory and its parents with owner-only permissions.
base::ErrorPtr MakePrivateDirs(const std::string& dir);

}  // namespace host
