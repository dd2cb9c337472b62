// Process entry of the ox-cli plug-in.
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/metadata/catalogue.h"
#include "plugin/ostrel_cli_plugin.h"
#include "sdk/plugin/plugin.h"
#include "sdk/plugin/plugin_context.h"

int main(int argc, char** argv) {
  plugin::metadata::InitCatalogue();
  plugin::OstrelCliPlugin p;
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return sdk::plugin::StartWithArgs(p, args);
  } catch (const sdk::plugin::FatalConfigError& e) {
    // A configuration failure outside a command action (inside one the
    // action guard handles it).
    std::fprintf(stderr, "%s\n", e.what());
    return sdk::plugin::kFatalConfigExitStatus;
  }
}
