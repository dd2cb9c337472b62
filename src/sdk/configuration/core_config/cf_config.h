// The Cloud Foundry half of the store, over ".cf/config.json", and
// `cfConfigWrapper`, the half as the `CFConfig` interface hands it out (its
// UnsetAPI also resets the host file's CFEE target).
#pragma once

#include <memory>
#include <string>

#include "sdk/configuration/core_config/cf_config_data.h"
#include "sdk/configuration/core_config/config_half.h"
#include "sdk/configuration/core_config/interfaces.h"
#include "sdk/configuration/core_config/token_info.h"

namespace sdk::core_config {

class zorvConfig;

// The name and address of the repository entry a new Cloud Foundry file starts with.
inline constexpr const char* kCFCommunityRepoName = "CF-Community";
inline constexpr const char* kCFCommunityRepoURL = "https://plugins.cloudfoundry.org";

class cfConfig : public CFConfig, public ConfigHalf<CFConfigData> {
 public:
  cfConfig(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler, CFConfigData initial);

  std::string APIEndpoint() override;
  std::string APIVersion() override;
  std::string AuthenticationEndpoint() override;
  void ClearSession() override;
  models::OrganizationFields CurrentOrganization() override;
  models::SpaceFields CurrentSpace() override;
  std::string DopplerEndpoint() override;
  bool HasAPIEndpoint() override;
  bool HasTargetedOrganization() override;
  bool HasTargetedSpace() override;
  bool IsLoggedIn() override;
  std::string LoggregatorEndpoint() override;
  std::string MinCFCLIVersion() override;
  std::string MinRecommendedCFCLIVersion() override;
  std::string RoutingAPIEndpoint() override;
  std::string SSHOAuthClient() override;
  void SetAPIEndpoint(const std::string& endpoint) override;
  void SetAPIVersion(const std::string& version) override;
  void SetAuthenticationEndpoint(const std::string& endpoint) override;
  void SetDopplerEndpoint(const std::string& endpoint) override;
  void SetLoggregatorEndpoint(const std::string& endpoint) override;
  void SetMinCFCLIVersion(const std::string& version) override;
  void SetMinRecommendedCFCLIVersion(const std::string& version) override;
  void SetOrganization(const models::OrganizationFields& org) override;
  void SetRoutingAPIEndpoint(const std::string& endpoint) override;
  void SetSSHOAuthClient(const std::string& client) override;
  void SetSpace(const models::SpaceFields& space) override;
  void SetUAAEndpoint(const std::string& endpoint) override;
  void SetUAARefreshToken(const std::string& token) override;  // token save
  void SetUAAToken(const std::string& token) override;         // token save
  std::string UAAEndpoint() override;
  std::string UAARefreshToken() override;
  std::string UAAToken() override;
  void UnsetAPI() override;
  std::string UserEmail() override;
  std::string UserGUID() override;
  std::string Username() override;

  // Settings the repository writes together with the host file's.
  std::string Trace();
  std::string ColorEnabled();
  std::string Locale();
  bool IsSSLDisabled();
  void SetTrace(const std::string& trace);
  void SetColorEnabled(const std::string& enabled);
  void SetLocale(const std::string& locale);
  void SetSSLDisabled(bool disabled);

  // Claims of the stored access token, decoded afresh at every call.
  UAATokenInfo TokenInfo();
};

class cfConfigWrapper final : public cfConfig {
 public:
  cfConfigWrapper(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler, CFConfigData initial,
                  zorvConfig& host)
      : cfConfig(std::move(persistor), std::move(handler), std::move(initial)), host_(host) {}

  // The half's UnsetAPI, then the host's SetCFEEEnvID("") and SetCFEETargeted(false).
  void UnsetAPI() override;

 private:
  zorvConfig& host_;
};

// The record a Cloud Foundry half starts from: "cf" client, and the default
// repository entry when the file does not exist yet. Reads nothing.
CFConfigData createCFConfigFromPersistor(configuration::Persistor& persistor);

}  // namespace sdk::core_config
