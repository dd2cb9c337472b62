// The host configuration file ("config.json" in the configuration directory)
// as a record. Field order is the order of the keys in the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/configuration/core_config/raw_map.h"
#include "sdk/configuration/persistor.h"
#include "sdk/models/account.h"
#include "sdk/models/plugin_repo.h"
#include "sdk/models/resource_group.h"

namespace sdk::core_config {

struct ZORVConfigData : configuration::DataInterface {
  std::string APIEndpoint;
  std::string ConsoleEndpoint;
  std::string CloudType;
  std::string CloudName;
  std::string Region;
  std::string RegionID;
  std::string IAMEndpoint;
  std::string IAMToken;
  std::string IAMRefreshToken;
  models::Account Account;
  models::ResourceGroup ResourceGroup;
  bool CFEETargeted = false;
  std::string CFEEEnvID;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;  // absent: null in the file
  bool SSLDisabled = false;
  std::string Locale;
  std::string Trace;
  std::string ColorEnabled;
  int64_t HTTPTimeout = 0;
  std::string CLIInfoEndpoint;
  bool CheckCLIVersionDisabled = false;
  bool UsageStatsDisabled = false;
  std::string SDKVersion;
  std::chrono::nanoseconds UpdateCheckInterval{0};
  std::chrono::nanoseconds UpdateRetryCheckInterval{0};
  std::chrono::nanoseconds UpdateNotificationInterval{0};

  // The preserved-key map (not a key of the file itself).
  RawMap raw;

  // Exactly the record's keys, in field order.
  base::Result<std::string> Marshal() override;
  // Decodes into the record; on success the preserved-key map becomes the
  // file's members, on failure it stays as it was.
  base::ErrorPtr Unmarshal(std::string_view bytes) override;
};

}  // namespace sdk::core_config
