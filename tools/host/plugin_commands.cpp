/*
 * Carries out the plugin install, list and uninstall commands on the registry that LoadRegistry
 * reads and SaveRegistry writes back. Install reads the executable's metadata, has ParseMetadata
 * check it and turn it into a registry entry, refuses a namespace owned by another plug-in, then
 * copies the file and saves the entry. Uninstall saves the shortened registry first and then
 * removes the file. The helpers hand failures back as errors, which the command functions turn
 * into a message and exit status with Fail.
 */
#include "plugin_commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/path.h"
#include "base/tab_align.h"
#include "output.h"
#include "plugin_runner.h"
#include "registry.h"
#include "sdk/configuration/config_helpers/config_helpers.h"

namespace host {
namespace {

using nlohmann::json;

// Names become directory names: letters, digits, '.', '_' and '-' only,
// and never "." or "..".
bool SafeName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 100) return false;
  for (char c : name) {
    // Plain byte ranges make the test independent of the locale and refuse the bytes of non-ASCII
    // letters.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The list includes flags because SafeName lets a leading '-' through: main takes "-h" as a
// request for help, so a namespace of that name could not be reached.
bool IsHostCommand(const std::string& name) {
  for (const char* own : {"plugin", "login", "logout", "config", "help", "-h", "--help", "version", "-v"})
    if (name == own) return true;
  return false;
}

// Keeps the non-empty strings of an array and skips other elements. Anything but an array, such as
// the null used for a missing key, gives an empty list, which makes the alias lists optional.
std::vector<std::string> Strings(const json& j) {
  std::vector<std::string> out;
  if (j.is_array())
    for (const auto& v : j)
      if (v.is_string() && !v.get<std::string>().empty()) out.push_back(v.get<std::string>());
  return out;
}

// A missing key and a value of another type both read as "", so callers need just one test for a
// required field.
std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The metadata document as the host needs it, or why it cannot be used.
base::Result<RegisteredPlugin> ParseMetadata(const std::string& text) {
  // With exceptions turned off, a syntax error gives a discarded value, which is reported like any
  // other document that is not an object.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return base::MakeError("the plug-in's metadata is not a JSON object");
  RegisteredPlugin plugin;
  plugin.name = Text(doc, "Name");
  if (!SafeName(plugin.name)) return base::MakeError("the plug-in's metadata has no usable \"Name\"");
  plugin.aliases = Strings(doc.value("Aliases", json()));
  // Missing parts count as 0: Major 1 and Minor 2 without a Build give "1.2.0".
  if (auto v = doc.find("Version"); v != doc.end() && v->is_object())
    plugin.version = std::to_string(v->value("Major", 0)) + "." + std::to_string(v->value("Minor", 0)) + "." +
                     std::to_string(v->value("Build", 0));
  // Namespaces are read before the commands, because each command is checked against the list
  // built here.
  auto namespaces = doc.find("Namespaces");
  if (namespaces == doc.end() || !namespaces->is_array() || namespaces->empty())
    return base::MakeError("the plug-in's metadata has no \"Namespaces\"");
  for (const auto& ns : *namespaces) {
    if (!ns.is_object() || !SafeName(Text(ns, "Name")))
      return base::MakeError("the plug-in's metadata has a namespace without a usable \"Name\"");
    if (IsHostCommand(Text(ns, "Name")))
      return base::MakeError("the namespace '" + Text(ns, "Name") + "' is one of the host's own commands");
    plugin.namespaces.push_back({Text(ns, "Name"), Strings(ns.value("Aliases", json())), Text(ns, "Description")});
  }
  auto commands = doc.find("Commands");
  if (commands == doc.end() || !commands->is_array() || commands->empty())
    return base::MakeError("the plug-in's metadata has no \"Commands\"");
  for (const auto& c : *commands) {
    if (!c.is_object() || Text(c, "Name").empty())
      return base::MakeError("the plug-in's metadata has a command without a \"Name\"");
    std::string ns = Text(c, "Namespace");
    bool known = false;
    for (const auto& n : plugin.namespaces) known = known || n.name == ns;
    if (!known) return base::MakeError("the command '" + Text(c, "Name") + "' names an unknown namespace '" + ns + "'");
    RegisteredCommand cmd{Text(c, "Name"), {}, Text(c, "Description"), Text(c, "Usage")};
    // The single "Alias" goes in front of the "Aliases" list, and help shows them in that order:
    // "l" and ["ls"] give "l, ls".
    if (!Text(c, "Alias").empty()) cmd.aliases.push_back(Text(c, "Alias"));
    for (const auto& a : Strings(c.value("Aliases", json()))) cmd.aliases.push_back(a);
    // Hidden commands are dropped after the checks, so a faulty one still fails the install. They
    // are missing from the help but can still be run, as RunNamespace passes arguments on without
    // consulting this list.
    if (c.value("Hidden", false)) continue;
    plugin.commands.emplace_back(ns, std::move(cmd));
  }
  return plugin;
}

// Reads the whole file into memory, then writes it with mode 0700, so that just the owner can
// read, change or run the copy.
base::ErrorPtr CopyExecutable(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return base::MakeError("cannot read " + from);
  std::stringstream content;
  content << in.rdbuf();
  return WriteFileAtomically(to, content.str(), 0700);
}

int Install(const std::string& path) {
  std::error_code ec;
  std::string source = std::filesystem::absolute(path, ec).string();
  // The checks use the absolute path, while the message repeats the path as the user typed it.
  if (ec || !std::filesystem::is_regular_file(source, ec) || access(source.c_str(), X_OK) != 0)
    return Fail("Plug-in '" + path + "' is not an executable file.");
  auto metadata = ReadMetadata(source);
  if (!metadata.ok()) return Fail(base::MessageOf(metadata.error()));
  auto plugin = ParseMetadata(*metadata);
  if (!plugin.ok()) return Fail(base::MessageOf(plugin.error()));
  auto registry = LoadRegistry();
  if (!registry.ok()) return Fail(base::MessageOf(registry.error()));
  // Another plug-in may not take over a namespace; a reinstall replaces the
  // plug-in's own entry.
  for (const auto& ns : plugin->namespaces) {
    const RegisteredPlugin* owner = registry->FindNamespace(ns.name, nullptr);
    if (owner && owner->name != plugin->name)
      return Fail("The namespace '" + ns.name + "' belongs to the plug-in '" + owner->name + "'.");
  }
  std::cout << "Installing plug-in '" << path << "'...\n";
  // The metadata and the namespace owners have been checked by now, so a refusal above returns
  // before a directory is made or a file copied. SafeName has also made sure that the name is a
  // single path component.
  std::string dir = sdk::config_helpers::PluginDir(plugin->name);
  if (auto err = MakePrivateDirs(dir)) return Fail(base::MessageOf(err));
  // Must be set before push_back below, which copies the entry. Just the file name of the source
  // is kept: "/tmp/build/tool" is installed as "tool" inside dir.
  plugin->executable = base::path::Join({dir, std::filesystem::path(source).filename().string()});
  // The copy comes before SaveRegistry, so a failed copy returns without registering the plug-in.
  if (auto err = CopyExecutable(source, plugin->executable)) return Fail(base::MessageOf(err));
  // Removing the old entry first keeps one entry per name; a reinstalled plug-in moves to the end
  // of the list.
  std::erase_if(registry->plugins, [&](const RegisteredPlugin& p) { return p.name == plugin->name; });
  registry->plugins.push_back(*plugin);
  if (auto err = SaveRegistry(*registry)) return Fail(base::MessageOf(err));
  std::cout << "OK\nPlug-in '" << plugin->name << " " << plugin->version << "' was successfully installed into "
            << dir << ". Use 'skyloom help' to see its commands.\n";
  return 0;
}

int List() {
  auto registry = LoadRegistry();
  if (!registry.ok()) return Fail(base::MessageOf(registry.error()));
  std::cout << "Listing installed plug-ins...\n\n";
  if (registry->plugins.empty()) {
    std::cout << "No plug-ins are installed.\n";
    return 0;
  }
  // One row per plug-in, columns padded to their widest cell.
  std::string table = "Plugin Name\tVersion\tNamespaces\n";
  for (const auto& p : registry->plugins) {
    std::string names;
    for (const auto& ns : p.namespaces) names += (names.empty() ? "" : ", ") + ns.name;
    table += p.name + "\t" + p.version + "\t" + names + "\n";
  }
  std::cout << base::AlignTabs(table, 1, 3);
  return 0;
}

int Uninstall(const std::string& name) {
  auto registry = LoadRegistry();
  if (!registry.ok()) return Fail(base::MessageOf(registry.error()));
  const RegisteredPlugin* plugin = registry->FindPlugin(name);
  if (!plugin) {
    // Aliases are tried after the real names, so an alias cannot hide another plug-in's own name.
    for (const auto& p : registry->plugins)
      for (const auto& a : p.aliases)
        if (a == name) plugin = &p;
  }
  if (!plugin) return Fail("Plug-in '" + name + "' is not installed.");
  // These copies are needed because plugin points into the vector that erase_if is about to
  // change; afterwards the pointer may refer to another entry or to none.
  std::string real_name = plugin->name;
  std::string executable = plugin->executable;
  std::erase_if(registry->plugins, [&](const RegisteredPlugin& p) { return p.name == real_name; });
  // Saved before the file is removed: if saving fails, the command stops with the executable still
  // in place.
  if (auto err = SaveRegistry(*registry)) return Fail(base::MessageOf(err));
  // The plug-in's own settings in its directory stay, as a reinstall expects.
  std::error_code ec;
  // The error code is not looked at, so a file that is already gone does not make the uninstall
  // fail.
  std::filesystem::remove(executable, ec);
  std::cout << "Uninstalling plug-in '" << real_name << "'...\nOK\nPlug-in '" << real_name
            << "' was successfully uninstalled.\n";
  return 0;
}

}  // namespace

// The argument count must match exactly, which also guards the access to args[1]; "plugin list x"
// prints the usage and returns 2.
int PluginCommand(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "install") return Install(args[1]);
  if (args.size() == 1 && args[0] == "list") return List();
  if (args.size() == 2 && args[0] == "uninstall") return Uninstall(args[1]);
  return Usage("skyloom plugin install PATH | skyloom plugin list | skyloom plugin uninstall NAME");
}

}  // namespace host
