// Starting plug-in executables: once with SendMetadata, its standard output
// captured; and for a command line, on the user's terminal, its exit status
// returned.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace host {

// Runs `executable SendMetadata` (no shell) and returns what it wrote on
// standard output; a failure to start or a non-zero exit is an error.
base::Result<std::string> ReadMetadata(const std::string& executable);

// Runs the plug-in with args, SKYLOOM_CLI and SKYLOOM_PLUGIN_NAMESPACE set,
// and SKYLOOM_COLOR set to the stored colour setting when the host's own
// environment sets no colour (SKYLOOM_COLOR, CERUVEX_COLOR); the host's own
// streams inherited; returns its exit status (128 + the
// signal number when a signal ended it).
base::Result<int> RunPlugin(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& cli_name, const std::string& plugin_namespace);

}  // namespace host
