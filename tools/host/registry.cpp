/*
 * Keeps the installed plug-ins as one JSON document. LoadRegistry turns the file into plain
 * structs, lookups run over that copy in memory, and SaveRegistry rewrites the whole file from it,
 * so a change lasts only once it is saved. Saving first makes the directory, then replaces the
 * file by a rename.
 */
#include "registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/path.h"
#include "sdk/configuration/config_helpers/config_helpers.h"

namespace host {
namespace {

using nlohmann::ordered_json;

// Lenient on purpose of loading: a value that is not an array gives an empty list, and elements
// that are not strings are dropped, so ["a", 1, "b"] gives a and b.
std::vector<std::string> StringList(const ordered_json& j) {
  std::vector<std::string> out;
  if (!j.is_array()) return out;
  for (const auto& v : j)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// A missing key and a value of another type both read as an empty string.
std::string Text(const ordered_json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The first match in registry order wins. On a match by alias, namespace_name receives the
// namespace's main name; it may be null, and is left untouched when nothing matches. The returned
// pointer refers into plugins, so changing that vector can invalidate it.
const RegisteredPlugin* Registry::FindNamespace(const std::string& name_or_alias,
                                                std::string* namespace_name) const {
  for (const auto& plugin : plugins) {
    for (const auto& ns : plugin.namespaces) {
      bool match = ns.name == name_or_alias;
      for (const auto& alias : ns.aliases) match = match || alias == name_or_alias;
      if (match) {
        if (namespace_name) *namespace_name = ns.name;
        return &plugin;
      }
    }
  }
  return nullptr;
}

// Compares the main name only; a plug-in's aliases are not consulted.
const RegisteredPlugin* Registry::FindPlugin(const std::string& name) const {
  for (const auto& plugin : plugins)
    if (plugin.name == name) return &plugin;
  return nullptr;
}

std::string RegistryPath() { return base::path::Join({sdk::config_helpers::PluginRepoDir(), "registry.json"}); }

base::Result<Registry> LoadRegistry() {
  Registry registry;
  std::ifstream in(RegistryPath(), std::ios::binary);
  if (!in) return registry;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value, which is not an object,
  // so the next check reports bad syntax and a wrong shape alike. An empty file is damaged too.
  ordered_json doc = ordered_json::parse(buffer.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("plugins") || !doc["plugins"].is_array())
    return base::MakeError("the plug-in registry " + RegistryPath() + " is damaged");
  for (const auto& p : doc["plugins"]) {
    if (!p.is_object()) continue;
    RegisteredPlugin plugin;
    plugin.name = Text(p, "name");
    plugin.aliases = StringList(p.value("aliases", ordered_json::array()));
    plugin.version = Text(p, "version");
    plugin.executable = Text(p, "executable");
    for (const auto& n : p.value("namespaces", ordered_json::array()))
      plugin.namespaces.push_back({Text(n, "name"), StringList(n.value("aliases", ordered_json::array())),
                                   Text(n, "description")});
    for (const auto& c : p.value("commands", ordered_json::array()))
      plugin.commands.push_back({Text(c, "namespace"),
                                 {Text(c, "name"), StringList(c.value("aliases", ordered_json::array())),
                                  Text(c, "description"), Text(c, "usage")}});
    registry.plugins.push_back(std::move(plugin));
  }
  return registry;
}

base::ErrorPtr SaveRegistry(const Registry& registry) {
  // The keys written here must match those LoadRegistry reads, or a field comes back empty after a
  // save and a load.
  ordered_json doc = {{"plugins", ordered_json::array()}};
  for (const auto& plugin : registry.plugins) {
    ordered_json p = {{"name", plugin.name},
                      {"aliases", plugin.aliases},
                      {"version", plugin.version},
                      {"executable", plugin.executable},
                      {"namespaces", ordered_json::array()},
                      {"commands", ordered_json::array()}};
    for (const auto& ns : plugin.namespaces)
      p["namespaces"].push_back({{"name", ns.name}, {"aliases", ns.aliases}, {"description", ns.description}});
    for (const auto& [ns, cmd] : plugin.commands)
      p["commands"].push_back({{"namespace", ns},
                               {"name", cmd.name},
                               {"aliases", cmd.aliases},
                               {"description", cmd.description},
                               {"usage", cmd.usage}});
    doc["plugins"].push_back(std::move(p));
  }
  if (auto err = MakePrivateDirs(sdk::config_helpers::PluginRepoDir())) return err;
  return WriteFileAtomically(RegistryPath(), doc.dump(2) + "\n", 0600);
}

base::ErrorPtr WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode) {
  // mkstemp replaces the X's in this buffer, so tmpl then holds the real temporary name needed by
  // rename and unlink.
  std::string tmpl = path + ".tmp-XXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return base::MakeError("cannot write " + path + ": " + std::strerror(errno));
  const char* p = content.data();
  size_t left = content.size();
  // Set through the descriptor, so the file has its final mode before it appears under path.
  bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    // write may take fewer bytes than asked: with 10 left and 4 written, the next round sends the
    // remaining 6.
    p += n;
    left -= static_cast<size_t>(n);
  }
  int saved = errno;
  // The data is flushed before the rename, so that a crash should not leave path naming incomplete
  // content.
  ok = ok && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmpl.c_str(), path.c_str()) == 0) return nullptr;
  saved = errno ? errno : saved;
  unlink(tmpl.c_str());
  return base::MakeError("cannot write " + path + ": " + std::strerror(saved));
}

base::ErrorPtr MakePrivateDirs(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p(dir);
  std::filesystem::path built;
  // Walks down from the top: /a/b tries /, /a, then /a/b. Directories that already exist keep
  // their permissions.
  for (const auto& part : p) {
    built /= part;
    if (std::filesystem::exists(built, ec)) continue;
    // EEXIST is accepted because another process may create the directory after the check above.
    if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
      return base::MakeError("cannot create " + built.string() + ": " + std::strerror(errno));
  }
  return nullptr;
}

}  // namespace host
