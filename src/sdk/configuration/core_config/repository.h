// The host configuration store: both halves behind `ReadWriter`, and the
// operations that need both files.
#pragma once

#include <memory>

#include "sdk/configuration/core_config/cf_config.h"
#include "sdk/configuration/core_config/interfaces.h"
#include "sdk/configuration/core_config/zorv_config.h"
#include "sdk/configuration/persistor.h"

namespace sdk::core_config {

// A store over the host's files (`ConfigFilePath`, `CFConfigFilePath`, both
// resolved now). Nothing is read until the first operation.
std::shared_ptr<ReadWriter> NewCoreConfig(ErrorHandler error_handler);

// Builds the store over persistors the caller supplies, so it need not sit on the host's two
// files. Both persistors have the same type and the Cloud Foundry one comes first: a swapped pair
// compiles and would read each half from the other's storage.
std::shared_ptr<ReadWriter> NewCoreConfigFromPersistor(std::shared_ptr<configuration::Persistor> cf_persistor,
                                                       std::shared_ptr<configuration::Persistor> host_persistor,
                                                       ErrorHandler error_handler);

// Joins a host half and a Cloud Foundry half into one ReadWriter. All methods below but the
// constructor carry `override`, so a signature that drifts from the interface stops the build
// instead of adding a second method. The unique_ptr members make the object non-copyable, which
// keeps one instance of each half per store; share it through the shared_ptr that the factories
// return.
class repository final : public ReadWriter {
 public:
  repository(std::shared_ptr<configuration::Persistor> cf_persistor,
             std::shared_ptr<configuration::Persistor> host_persistor, ErrorHandler error_handler);

  std::string APIEndpoint() override;
  // The return type is written with its namespace because inside the class the plain name CFConfig
  // means this method. The result is a reference, unlike the copies the other getters hand out, so
  // it must not be used after its owner is gone.
  core_config::CFConfig& CFConfig() override;
  std::string CFEEEnvID() override;
  std::string CLIInfoEndpoint() override;
  bool CheckCLIVersionDisabled() override;
  void ClearSession() override;
  std::string CloudName() override;
  std::string CloudType() override;
  std::string ColorEnabled() override;
  std::string ConsoleEndpoint() override;
  models::Account CurrentAccount() override;
  models::Region CurrentRegion() override;
  models::ResourceGroup CurrentResourceGroup() override;
  int64_t HTTPTimeout() override;
  bool HasAPIEndpoint() override;
  bool HasTargetedAccount() override;
  bool HasTargetedCF() override;
  bool HasTargetedCFEE() override;
  bool HasTargetedPublicCF() override;
  bool HasTargetedRegion() override;
  bool HasTargetedResourceGroup() override;
  std::string IAMEndpoint() override;
  std::string IAMID() override;
  std::string IAMRefreshToken() override;
  std::string IAMToken() override;
  std::string HostFilePath() override;
  void KeepIAMTokens(const std::string& token, const std::string& refresh_token) override;
  void ReportError(const base::ErrorPtr& err) override;
  std::string IMSAccountID() override;
  bool IsLoggedIn() override;
  bool IsLoggedInWithServiceID() override;
  bool IsSSLDisabled() override;
  std::string Locale() override;
  // An empty optional means that no repository of that name is stored; the host half compares
  // names without regard to case.
  std::optional<models::PluginRepo> PluginRepo(const std::string& name) override;
  std::vector<models::PluginRepo> PluginRepos() override;
  std::string SDKVersion() override;
  void SetAPIEndpoint(const std::string& endpoint) override;
  void SetAccount(const models::Account& account) override;
  void SetCFEEEnvID(const std::string& id) override;
  void SetCFEETargeted(bool targeted) override;
  void SetCLIInfoEndpoint(const std::string& endpoint) override;
  void SetCheckCLIVersionDisabled(bool disabled) override;
  void SetCloudName(const std::string& name) override;
  void SetCloudType(const std::string& type) override;
  void SetColorEnabled(const std::string& enabled) override;
  void SetConsoleEndpoint(const std::string& endpoint) override;
  // A plain count of seconds, unlike the update intervals below, which are chrono durations: those
  // take std::chrono::hours(24) directly and hold it as 86400000000000 ns.
  void SetHTTPTimeout(int64_t seconds) override;
  void SetIAMEndpoint(const std::string& endpoint) override;
  void SetIAMRefreshToken(const std::string& token) override;
  void SetIAMToken(const std::string& token) override;
  void SetLocale(const std::string& locale) override;
  void SetPluginRepo(const models::PluginRepo& repo) override;
  void SetRegion(const models::Region& region) override;
  void SetResourceGroup(const models::ResourceGroup& group) override;
  void SetSSLDisabled(bool disabled) override;
  void SetTrace(const std::string& trace) override;
  void SetUpdateCheckInterval(std::chrono::nanoseconds interval) override;
  void SetUpdateNotificationInterval(std::chrono::nanoseconds interval) override;
  void SetUpdateRetryCheckInterval(std::chrono::nanoseconds interval) override;
  void SetUsageStatsDisabled(bool disabled) override;
  std::string Trace() override;
  void UnsetAPI() override;
  void UnsetPluginRepo(const std::string& name) override;
  std::chrono::nanoseconds UpdateCheckInterval() override;
  std::chrono::nanoseconds UpdateNotificationInterval() override;
  std::chrono::nanoseconds UpdateRetryCheckInterval() override;
  bool UsageStatsDisabled() override;
  std::string UserDisplayText() override;
  std::string UserEmail() override;

 private:
  // Members are initialized in this declared order, host half first, although the constructor
  // takes the Cloud Foundry persistor first; they are destroyed in reverse.
  std::unique_ptr<zorvConfig> host_;
  std::unique_ptr<cfConfigWrapper> cf_;
};

}  // namespace sdk::core_config
