// The Cloud Foundry configuration file (".cf/config.json" in the
// configuration directory) as a record, version 3, with its field table: the
// keys of the file, in the order they are written, and the members they are
// read into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/configuration/core_config/raw_map.h"
#include "sdk/configuration/core_config/record_fields.h"
#include "sdk/configuration/persistor.h"
#include "sdk/models/cf_fields.h"
#include "sdk/models/plugin_repo.h"

namespace sdk::core_config {

inline constexpr int64_t kCFConfigVersion = 3;

struct CFConfigData : configuration::DataInterface {
  int64_t ConfigVersion = 0;
  std::string Target;
  std::string APIVersion;
  std::string AuthorizationEndpoint;
  std::string LoggregatorEndpoint;
  std::string DopplerEndpoint;
  std::string UaaEndpoint;
  std::string RoutingAPIEndpoint;
  std::string AccessToken;
  std::string RefreshToken;
  std::string UAAOAuthClient;
  std::string UAAOAuthClientSecret;
  std::string SSHOAuthClient;
  models::OrganizationFields OrganizationFields;
  models::SpaceFields SpaceFields;
  bool SSLDisabled = false;
  uint64_t AsyncTimeout = 0;
  std::string Trace;
  std::string ColorEnabled;
  std::string Locale;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;  // absent: null in the file
  std::string MinCLIVersion;
  std::string MinRecommendedCLIVersion;

  // The preserved-key map (not a key of the file itself).
  RawMap raw;

  // Sets ConfigVersion to 3, then writes exactly the table's keys.
  base::Result<std::string> Marshal() override;
  // Decodes into the record. A file of version 3 also becomes the preserved
  // map; a file of any other version leaves the whole record at zero values
  // with an empty map, without error.
  base::ErrorPtr Unmarshal(std::string_view bytes) override;
};

template <>
struct FieldTable<CFConfigData> {
  using R = CFConfigData;
  static constexpr std::tuple fields{
      Key("ConfigVersion", &R::ConfigVersion),
      Key("Target", &R::Target),
      Key("APIVersion", &R::APIVersion),
      Key("AuthorizationEndpoint", &R::AuthorizationEndpoint),
      Key("LoggregatorEndpoint", &R::LoggregatorEndpoint),
      Key("DopplerEndpoint", &R::DopplerEndpoint),
      Key("UaaEndpoint", &R::UaaEndpoint),
      Key("RoutingAPIEndpoint", &R::RoutingAPIEndpoint),
      Key("AccessToken", &R::AccessToken),
      Key("RefreshToken", &R::RefreshToken),
      Key("UAAOAuthClient", &R::UAAOAuthClient),
      Key("UAAOAuthClientSecret", &R::UAAOAuthClientSecret),
      Key("SSHOAuthClient", &R::SSHOAuthClient),
      Key("OrganizationFields", &R::OrganizationFields),
      Key("SpaceFields", &R::SpaceFields),
      Key("SSLDisabled", &R::SSLDisabled),
      Key("AsyncTimeout", &R::AsyncTimeout),
      Key("Trace", &R::Trace),
      Key("ColorEnabled", &R::ColorEnabled),
      Key("Locale", &R::Locale),
      Key("PluginRepos", &R::PluginRepos),
      Key("MinCLIVersion", &R::MinCLIVersion),
      Key("MinRecommendedCLIVersion", &R::MinRecommendedCLIVersion),
  };
};

}  // namespace sdk::core_config
