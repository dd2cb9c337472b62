// The ox plug-in object driven by the process entry.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/plugin/plugin.h"
#include "sdk/terminal/ui.h"

namespace plugin {

class OstrelCliPlugin : public sdk::plugin::Plugin {
 public:
  static constexpr const char* kName = "ox-cli";

  sdk::plugin::PluginMetadata GetMetadata() override;
  std::string Name() override { return kName; }
  // The document the build encoded for the start-up locale.
  std::optional<std::string_view> EncodedMetadata() override;
  int Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) override;

 private:
  std::unique_ptr<sdk::terminal::UI> ui_;
};

}  // namespace plugin
