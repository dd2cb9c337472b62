// Process entry of the ox-cli plug-in.
#include <string>
#include <vector>

#include "plugin/metadata/catalogue.h"
#include "plugin/ostrel_cli_plugin.h"
#include "sdk/plugin/plugin.h"

int main(int argc, char** argv) {
  plugin::metadata::InitCatalogue();
  plugin::OstrelCliPlugin p;
  std::vector<std::string> args(argv + 1, argv + argc);
  return sdk::plugin::StartWithArgs(p, args);
}
