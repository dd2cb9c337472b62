// `skyloom plugin install PATH | list | uninstall NAME`.
#pragma once

#include <string>
#include <vector>

namespace host {

// Returns the exit status.
int PluginCommand(const std::vector<std::string>& args);

}  // namespace host
