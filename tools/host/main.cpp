// skyloom: the host stand-in. Its own commands (plugin, login, logout,
// config, help) and, for anything else, the installed plug-in whose
// namespace the first argument names.
#include <iostream>
#include <string>
#include <vector>

#include "login_command.h"
#include "namespace_help.h"
#include "output.h"
#include "plugin_commands.h"
#include "plugin_runner.h"
#include "registry.h"
#include "settings_commands.h"

namespace {

// Used in the help and version texts and also handed to the plug-in by RunNamespace.
constexpr const char* kCliName = "skyloom";
// The stand-in implements the host contract at the lowest host version that
// ox-cli declares in its metadata.
constexpr const char* kVersion = "0.13.1+stand-in";

// The host's own commands are printed before the registry is loaded, so they still appear when
// loading fails and the exit status becomes 1.
int Help() {
  std::cout << "NAME:\n   skyloom - stand-in for the Quorvel cloud's command-line host\n\n"
               "USAGE:\n   skyloom command [arguments...]\n\n"
               "COMMANDS:\n"
               "   plugin install PATH | list | uninstall NAME\n"
               "   login --apikey KEY [-a API_ENDPOINT] [--iam-endpoint URL] [-r REGION]\n"
               "   logout\n"
               "   config [--locale LOCALE] [--trace true|false|PATH] [--color true|false] [--http-timeout N]\n"
               "   help [NAMESPACE]\n"
               "   NAMESPACE --help, -h\n"
               "   --version, -v\n";
  auto registry = host::LoadRegistry();
  if (!registry.ok()) return host::Fail(base::MessageOf(registry.error()));
  for (const auto& plugin : registry->plugins) {
    for (const auto& ns : plugin.namespaces) {
      std::cout << "\n" << ns.name << " (plug-in " << plugin.name << " " << plugin.version << ")";
      if (!ns.description.empty()) std::cout << ": " << ns.description;
      std::cout << "\n";
      // The commands of a plug-in form one flat list of pairs, each holding a namespace name and a
      // command, so the list is filtered again for each namespace.
      for (const auto& [name, cmd] : plugin.commands) {
        if (name != ns.name) continue;
        std::string names = cmd.name;
        for (const auto& a : cmd.aliases) names += ", " + a;
        std::cout << "   " << kCliName << " " << ns.name << " " << names;
        // Pads the names to 28 columns: "list, ls" has 8 characters and gets 20 spaces. The test
        // also keeps the unsigned subtraction from wrapping around when the names are longer; such
        // a row just pushes its description to the right.
        if (names.size() < 28) std::cout << std::string(28 - names.size(), ' ');
        std::cout << "  " << cmd.description << "\n";
      }
    }
  }
  return 0;
}

// Used by HelpTopic to choose the general help; main does its own comparisons when it dispatches.
bool IsHostCommand(const std::string& name) {
  for (const char* own : {"plugin", "login", "logout", "config", "help", "version"})
    if (name == own) return true;
  return false;
}

// `skyloom help TOPIC`: a namespace's commands; the host's own commands are
// all in the general help.
int HelpTopic(const std::string& topic) {
  if (IsHostCommand(topic)) return Help();
  auto registry = host::LoadRegistry();
  if (!registry.ok()) return host::Fail(base::MessageOf(registry.error()));
  std::string ns;
  // FindNamespace fills ns, and that is passed on instead of the topic as typed, because
  // NamespaceHelp compares it with the registered namespace names.
  const host::RegisteredPlugin* plugin = registry->FindNamespace(topic, &ns);
  if (!plugin) return host::Fail("'" + topic + "' is not a registered command. See 'skyloom help'.");
  return host::NamespaceHelp(kCliName, *plugin, ns);
}

// Finds the plug-in for a namespace and either prints the namespace's help or runs the plug-in. An
// unknown name, an unreadable registry or an error from RunPlugin ends in Fail with status 1;
// otherwise the value RunPlugin returns becomes the host's exit status.
int RunNamespace(const std::string& name, const std::vector<std::string>& rest) {
  auto registry = host::LoadRegistry();
  if (!registry.ok()) return host::Fail(base::MessageOf(registry.error()));
  std::string ns;
  const host::RegisteredPlugin* plugin = registry->FindNamespace(name, &ns);
  if (!plugin) return host::Fail("'" + name + "' is not a registered command. See 'skyloom help'.");
  // The namespace's help is the host's; a command's own -h is the plug-in's.
  if (rest.size() == 1 && host::IsHelpFlag(rest.front())) return host::NamespaceHelp(kCliName, *plugin, ns);
  // rest no longer holds the namespace, so ns is passed separately.
  auto status = host::RunPlugin(plugin->executable, rest, kCliName, ns);
  if (!status.ok()) return host::Fail(base::MessageOf(status.error()));
  return *status;
}

}  // namespace

// Tries the host's own commands first and treats any other word as a namespace. Without arguments
// it prints the general help and returns its status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Help();
  const std::string command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // This test must come before the general one below, which would also catch "help" with a topic.
  // With two or more topics the general help is shown.
  if (command == "help" && rest.size() == 1) return HelpTopic(rest.front());
  if (command == "help" || command == "-h" || command == "--help") return Help();
  if (command == "--version" || command == "-v" || command == "version") {
    std::cout << kCliName << " version " << kVersion << "\n";
    return 0;
  }
  if (command == "plugin") return host::PluginCommand(rest);
  if (command == "login") return host::LoginCommand(rest);
  if (command == "logout") return host::LogoutCommand(rest);
  if (command == "config") return host::ConfigCommand(rest);
  // ParseMetadata refuses a namespace named like one of the commands above, such as "login", since
  // it could not be reached from here.
  return RunNamespace(command, rest);
}
