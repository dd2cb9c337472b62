// `skyloom NAMESPACE --help` (or -h) and `skyloom help NAMESPACE`: the host
// answers a namespace's help itself, from the metadata it registered, without
// starting the plug-in.
#pragma once

#include <string>

#include "registry.h"

namespace host {

// Writes the namespace's name and description, its usage line and its
// commands (each with its aliases and description, in registration order)
// to standard output; returns the exit status, 0.
int NamespaceHelp(const std::string& cli_name, const RegisteredPlugin& plugin, const std::string& namespace_name);

// Whether a single argument after the namespace asks for the host's help.
bool IsHelpFlag(const std::string& arg);

}  // namespace host
