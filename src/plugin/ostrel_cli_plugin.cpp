#include "plugin/ostrel_cli_plugin.h"

#include "plugin/commands/run.h"
#include "plugin/i18n/i18n.h"
#include "plugin/metadata/documents.h"
#include "sdk/terminal/ui.h"

namespace plugin {

sdk::plugin::PluginMetadata OstrelCliPlugin::GetMetadata() { return metadata::MetadataRecord(); }

std::optional<std::string_view> OstrelCliPlugin::EncodedMetadata() {
  // The catalogue is translated with the T that start-up bound to a plug-in
  // catalogue's locale; the build encoded the record for each of them. No
  // locale (no catalogue could be loaded): the entry encodes the record.
  const std::string locale = i18n::StartupLocale();
  if (locale.empty()) return std::nullopt;
  return metadata::FindPrecomputedDocument(locale);
}

int OstrelCliPlugin::Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) {
  if (!ui_) ui_ = sdk::terminal::NewStdUI();
  return commands::RunCommandLine(context, *ui_, args);
}

}  // namespace plugin
