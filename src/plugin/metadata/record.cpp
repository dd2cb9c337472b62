/*
 * Assembles the metadata record from fixed values and the catalogue; asking for the commands
 * builds every command record still missing, using the T bound then.
 */
#include "plugin/metadata/catalogue.h"
#include "plugin/metadata/documents.h"
#include "plugin/ostrel_cli_plugin.h"

namespace plugin::metadata {

sdk::plugin::PluginMetadata MetadataRecord() {
  sdk::plugin::PluginMetadata m;
  m.Name = OstrelCliPlugin::kName;
  m.Aliases = PluginAliases();
  m.Version = {0, 3, 0};
  m.MinCliVersion = {0, 13, 1};
  m.Namespaces = Namespaces();
  m.Commands = GetPluginCommands();
  m.SDKVersion = {0, 0, 0};  // stamped by the entry
  m.DelegateBashCompletion = false;
  return m;
}

}  // namespace plugin::metadata
