// The host half of the store, over the host configuration file.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/configuration/core_config/config_half.h"
#include "sdk/configuration/core_config/token_info.h"
#include "sdk/configuration/core_config/zorv_config_data.h"

namespace sdk::core_config {

// Adds no data members: the record is reached through the ConfigHalf base, and these methods are a
// typed face on it. A new setting needs a member in ZORVConfigData, a row in its FieldTable and
// the methods here; a member without a row is not written by Marshal and is lost when the file is
// read again. The Has... tests are computed from stored values, so no flag has to be kept in step
// with them.
class zorvConfig : public ConfigHalf<ZORVConfigData> {
 public:
  zorvConfig(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler);

  std::string APIEndpoint();
  bool HasAPIEndpoint();
  std::string ConsoleEndpoint();
  std::string CloudType();
  std::string CloudName();
  models::Region CurrentRegion();
  bool HasTargetedRegion();
  std::string IAMEndpoint();
  std::string IAMToken();
  std::string IAMRefreshToken();
  bool IsLoggedIn();
  // Claims of the stored IAM token, decoded afresh at every call.
  IAMTokenInfo TokenInfo();
  // This and the next three getters decode the token themselves, so fetch TokenInfo once when
  // several claims are needed.
  std::string UserEmail();
  std::string IAMID();
  std::string IMSAccountID();
  std::string UserDisplayText();
  models::Account CurrentAccount();
  bool HasTargetedAccount();
  models::ResourceGroup CurrentResourceGroup();
  bool HasTargetedResourceGroup();
  // A stored flag, independent of CFEEEnvID: setting the one does not touch the other.
  bool CFEETargeted();
  std::string CFEEEnvID();
  std::vector<models::PluginRepo> PluginRepos();
  // Returns a copy, so changing it does not change the stored entry.
  std::optional<models::PluginRepo> PluginRepo(const std::string& name);
  bool IsSSLDisabled();
  std::string Locale();
  std::string Trace();
  std::string ColorEnabled();
  int64_t HTTPTimeout();
  std::string CLIInfoEndpoint();
  bool CheckCLIVersionDisabled();
  bool UsageStatsDisabled();
  std::string SDKVersion();
  // The three intervals start at zero in a new record, so zero also stands for never set.
  std::chrono::nanoseconds UpdateCheckInterval();
  std::chrono::nanoseconds UpdateRetryCheckInterval();
  std::chrono::nanoseconds UpdateNotificationInterval();

  void SetAPIEndpoint(const std::string& endpoint);
  void SetConsoleEndpoint(const std::string& endpoint);
  void SetCloudType(const std::string& type);
  void SetCloudName(const std::string& name);
  void SetRegion(const models::Region& region);
  void SetIAMEndpoint(const std::string& endpoint);
  void SetIAMToken(const std::string& token);         // token save
  void SetIAMRefreshToken(const std::string& token);  // token save
  // Both tokens in memory only (ReadWriter::KeepIAMTokens).
  void KeepIAMTokens(const std::string& token, const std::string& refresh_token);
  // The file of a disk persistor, else empty.
  std::string FilePath();
  // Opens the base's ReportFailure to code that holds this half.
  void ReportError(const base::ErrorPtr& err) { ReportFailure(err); }
  void SetAccount(const models::Account& account);
  void SetResourceGroup(const models::ResourceGroup& group);
  void SetCFEETargeted(bool targeted);
  void SetCFEEEnvID(const std::string& id);
  void SetPluginRepo(const models::PluginRepo& repo);
  void UnsetPluginRepo(const std::string& name);
  void SetSSLDisabled(bool disabled);
  void SetLocale(const std::string& locale);
  void SetTrace(const std::string& trace);
  void SetColorEnabled(const std::string& enabled);
  // Stored as given, zero and negative values included.
  void SetHTTPTimeout(int64_t seconds);
  void SetCLIInfoEndpoint(const std::string& endpoint);
  void SetCheckCLIVersionDisabled(bool disabled);
  void SetUsageStatsDisabled(bool disabled);
  void SetUpdateCheckInterval(std::chrono::nanoseconds interval);
  void SetUpdateRetryCheckInterval(std::chrono::nanoseconds interval);
  void SetUpdateNotificationInterval(std::chrono::nanoseconds interval);
  void ClearSession();
  void UnsetAPI();

 protected:
  // Receives the record by reference and changes it in place; it is a hook for ConfigHalf, not for
  // users of this class, hence protected.
  void BeforeOrdinarySave(ZORVConfigData& data) override;
};

}  // namespace sdk::core_config
