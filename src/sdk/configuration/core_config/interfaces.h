// The host configuration store as its users see it: `Repository` (and its
// twin `ReadWriter`) over the host file with the few operations that join
// both files, and `CFConfig` over the Cloud Foundry file. Getters load the
// files on first use; setters save the whole file. Failures never reach the
// caller: they go to the error handler the store was created with.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "sdk/models/account.h"
#include "sdk/models/cf_fields.h"
#include "sdk/models/plugin_repo.h"
#include "sdk/models/region.h"
#include "sdk/models/resource_group.h"

namespace sdk::core_config {

// Receives every failure of the store (read, rewrite, save).
using ErrorHandler = std::function<void(const base::ErrorPtr&)>;

class CFConfig {
 public:
  virtual ~CFConfig() = default;

  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual std::string AuthenticationEndpoint() = 0;
  virtual void ClearSession() = 0;
  virtual models::OrganizationFields CurrentOrganization() = 0;
  virtual models::SpaceFields CurrentSpace() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasTargetedOrganization() = 0;
  virtual bool HasTargetedSpace() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual std::string LoggregatorEndpoint() = 0;
  virtual std::string MinCFCLIVersion() = 0;
  virtual std::string MinRecommendedCFCLIVersion() = 0;
  virtual std::string RoutingAPIEndpoint() = 0;
  virtual std::string SSHOAuthClient() = 0;
  virtual void SetAPIEndpoint(const std::string& endpoint) = 0;
  virtual void SetAPIVersion(const std::string& version) = 0;
  virtual void SetAuthenticationEndpoint(const std::string& endpoint) = 0;
  virtual void SetDopplerEndpoint(const std::string& endpoint) = 0;
  virtual void SetLoggregatorEndpoint(const std::string& endpoint) = 0;
  virtual void SetMinCFCLIVersion(const std::string& version) = 0;
  virtual void SetMinRecommendedCFCLIVersion(const std::string& version) = 0;
  virtual void SetOrganization(const models::OrganizationFields& org) = 0;
  virtual void SetRoutingAPIEndpoint(const std::string& endpoint) = 0;
  virtual void SetSSHOAuthClient(const std::string& client) = 0;
  virtual void SetSpace(const models::SpaceFields& space) = 0;
  virtual void SetUAAEndpoint(const std::string& endpoint) = 0;
  virtual void SetUAARefreshToken(const std::string& token) = 0;
  virtual void SetUAAToken(const std::string& token) = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual std::string UAAToken() = 0;
  virtual void UnsetAPI() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
  virtual std::string Username() = 0;
};

class Repository {
 public:
  virtual ~Repository() = default;

  virtual std::string APIEndpoint() = 0;
  virtual core_config::CFConfig& CFConfig() = 0;
  virtual std::string CFEEEnvID() = 0;
  virtual std::string CLIInfoEndpoint() = 0;
  virtual bool CheckCLIVersionDisabled() = 0;
  virtual void ClearSession() = 0;
  virtual std::string CloudName() = 0;
  virtual std::string CloudType() = 0;
  virtual std::string ColorEnabled() = 0;
  virtual std::string ConsoleEndpoint() = 0;
  virtual models::Account CurrentAccount() = 0;
  virtual models::Region CurrentRegion() = 0;
  virtual models::ResourceGroup CurrentResourceGroup() = 0;
  virtual int64_t HTTPTimeout() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasTargetedAccount() = 0;
  virtual bool HasTargetedCF() = 0;
  virtual bool HasTargetedCFEE() = 0;
  virtual bool HasTargetedPublicCF() = 0;
  virtual bool HasTargetedRegion() = 0;
  virtual bool HasTargetedResourceGroup() = 0;
  virtual std::string IAMEndpoint() = 0;
  virtual std::string IAMID() = 0;
  virtual std::string IAMRefreshToken() = 0;
  virtual std::string IAMToken() = 0;
  virtual std::string IMSAccountID() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool IsLoggedInWithServiceID() = 0;
  virtual bool IsSSLDisabled() = 0;
  virtual std::string Locale() = 0;
  // The first entry whose name equals name under case folding.
  virtual std::optional<models::PluginRepo> PluginRepo(const std::string& name) = 0;
  virtual std::vector<models::PluginRepo> PluginRepos() = 0;
  virtual std::string SDKVersion() = 0;
  virtual void SetAPIEndpoint(const std::string& endpoint) = 0;
  virtual void SetAccount(const models::Account& account) = 0;
  virtual void SetCFEEEnvID(const std::string& id) = 0;
  virtual void SetCFEETargeted(bool targeted) = 0;
  virtual void SetCLIInfoEndpoint(const std::string& endpoint) = 0;
  virtual void SetCheckCLIVersionDisabled(bool disabled) = 0;
  virtual void SetCloudName(const std::string& name) = 0;
  virtual void SetCloudType(const std::string& type) = 0;
  virtual void SetColorEnabled(const std::string& enabled) = 0;
  virtual void SetConsoleEndpoint(const std::string& endpoint) = 0;
  virtual void SetHTTPTimeout(int64_t seconds) = 0;
  virtual void SetIAMEndpoint(const std::string& endpoint) = 0;
  virtual void SetIAMRefreshToken(const std::string& token) = 0;
  virtual void SetIAMToken(const std::string& token) = 0;
  virtual void SetLocale(const std::string& locale) = 0;
  virtual void SetPluginRepo(const models::PluginRepo& repo) = 0;
  virtual void SetRegion(const models::Region& region) = 0;
  virtual void SetResourceGroup(const models::ResourceGroup& group) = 0;
  virtual void SetSSLDisabled(bool disabled) = 0;
  virtual void SetTrace(const std::string& trace) = 0;
  virtual void SetUpdateCheckInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUpdateNotificationInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUpdateRetryCheckInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUsageStatsDisabled(bool disabled) = 0;
  virtual std::string Trace() = 0;
  virtual void UnsetAPI() = 0;
  virtual void UnsetPluginRepo(const std::string& name) = 0;
  virtual std::chrono::nanoseconds UpdateCheckInterval() = 0;
  virtual std::chrono::nanoseconds UpdateNotificationInterval() = 0;
  virtual std::chrono::nanoseconds UpdateRetryCheckInterval() = 0;
  virtual bool UsageStatsDisabled() = 0;
  virtual std::string UserDisplayText() = 0;
  virtual std::string UserEmail() = 0;
};

// The same operations, and what a token renewal needs besides; what
// NewCoreConfig hands out.
class ReadWriter : public Repository {
 public:
  // The host configuration file on disk; empty when the host half is not
  // kept in a file.
  virtual std::string HostFilePath() = 0;
  // Sets "IAMToken" and "IAMRefreshToken" in memory only (the record and
  // the preserved keys); the file is not written.
  virtual void KeepIAMTokens(const std::string& token, const std::string& refresh_token) = 0;
  // Hands a failure to the store's error handler, as a failed save does.
  virtual void ReportError(const base::ErrorPtr& err) = 0;
};

}  // namespace sdk::core_config
