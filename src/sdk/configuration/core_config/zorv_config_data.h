// The host configuration file ("config.json" in the configuration directory)
// as a record, with its field table: the keys of the file, in the order
// they are written, and the members they are read into.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/configuration/core_config/raw_map.h"
#include "sdk/configuration/core_config/record_fields.h"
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

  // Exactly the table's keys, in table order.
  base::Result<std::string> Marshal() override;
  // Decodes into the record; on success the preserved-key map becomes the
  // file's members, on failure it stays as it was.
  base::ErrorPtr Unmarshal(std::string_view bytes) override;
};

template <>
struct FieldTable<ZORVConfigData> {
  using R = ZORVConfigData;
  static constexpr std::tuple fields{
      Key("APIEndpoint", &R::APIEndpoint),
      Key("ConsoleEndpoint", &R::ConsoleEndpoint),
      Key("CloudType", &R::CloudType),
      Key("CloudName", &R::CloudName),
      Key("Region", &R::Region),
      Key("RegionID", &R::RegionID),
      Key("IAMEndpoint", &R::IAMEndpoint),
      Key("IAMToken", &R::IAMToken),
      Key("IAMRefreshToken", &R::IAMRefreshToken),
      Key("Account", &R::Account),
      Key("ResourceGroup", &R::ResourceGroup),
      Key("CFEETargeted", &R::CFEETargeted),
      Key("CFEEEnvID", &R::CFEEEnvID),
      Key("PluginRepos", &R::PluginRepos),
      Key("SSLDisabled", &R::SSLDisabled),
      Key("Locale", &R::Locale),
      Key("Trace", &R::Trace),
      Key("ColorEnabled", &R::ColorEnabled),
      Key("HTTPTimeout", &R::HTTPTimeout),
      Key("CLIInfoEndpoint", &R::CLIInfoEndpoint),
      Key("CheckCLIVersionDisabled", &R::CheckCLIVersionDisabled),
      Key("UsageStatsDisabled", &R::UsageStatsDisabled),
      Key("SDKVersion", &R::SDKVersion),
      Key("UpdateCheckInterval", &R::UpdateCheckInterval),
      Key("UpdateRetryCheckInterval", &R::UpdateRetryCheckInterval),
      Key("UpdateNotificationInterval", &R::UpdateNotificationInterval),
  };
};

}  // namespace sdk::core_config
