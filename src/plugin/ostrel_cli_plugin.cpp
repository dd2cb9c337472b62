#include "plugin/ostrel_cli_plugin.h"

#include "plugin/commands/run.h"
#include "plugin/metadata/catalogue.h"
#include "sdk/terminal/ui.h"

namespace plugin {

sdk::plugin::PluginMetadata OstrelCliPlugin::GetMetadata() {
  sdk::plugin::PluginMetadata m;
  m.Name = kName;
  m.Aliases = metadata::PluginAliases();
  m.Version = {0, 3, 0};
  m.MinCliVersion = {0, 13, 1};
  m.Namespaces = metadata::Namespaces();
  m.Commands = metadata::GetPluginCommands();
  m.SDKVersion = {0, 0, 0};  // stamped by the entry
  m.DelegateBashCompletion = false;
  return m;
}

int OstrelCliPlugin::Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) {
  if (!ui_) ui_ = sdk::terminal::NewStdUI();
  return commands::RunCommandLine(context, *ui_, args);
}

}  // namespace plugin
