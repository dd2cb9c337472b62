/*
 * Builds one namespace's help page from its registry entry and prints it in a single write.
 */
#include "namespace_help.h"

#include <iostream>

#include "base/tab_align.h"

namespace host {

bool IsHelpFlag(const std::string& arg) { return arg == "-h" || arg == "--help" || arg == "-help"; }

// namespace_name must be the registered name, not an alias: it is compared exactly, and without a
// match the page has no description and no commands.
int NamespaceHelp(const std::string& cli_name, const RegisteredPlugin& plugin, const std::string& namespace_name) {
  std::string description;
  for (const auto& ns : plugin.namespaces)
    if (ns.name == namespace_name) description = ns.description;
  const std::string prefix = cli_name + " " + namespace_name;

  std::string out = "NAME:\n   " + prefix;
  if (!description.empty()) out += " - " + description;
  out += "\n\nUSAGE:\n   " + prefix + " command [arguments...] [command options]\n\nCOMMANDS:\n";
  std::string rows;
  for (const auto& [ns, cmd] : plugin.commands) {
    if (ns != namespace_name) continue;
    std::string names = cmd.name;
    for (const auto& alias : cmd.aliases) names += ", " + alias;
    rows += "   " + names + "\t" + cmd.description + "\n";
  }
  // The rows are aligned apart from the rest of the page; the tab in each row separates the names
  // from the description.
  out += base::AlignTabs(rows, 1, 3);
  out += "\nEnter '" + prefix + " help [command]' or '" + prefix +
         " [command] -h' for more information about a command.\n";
  std::cout << out;
  return 0;
}

}  // namespace host
