/*
 * Joins the host configuration and the Cloud Foundry configuration into one store. A `repository`
 * owns two halves, host_ and cf_, each given its own persistor, and both get the same error
 * handler. Most calls go to the host half alone. Others use both: login state and e-mail are
 * combined from the two, while the SSL, colour, trace and locale settings are written to each.
 * Callers reach the Cloud Foundry half itself through CFConfig().
 */
#include "sdk/configuration/core_config/repository.h"

#include "sdk/configuration/config_helpers/config_helpers.h"

namespace sdk::core_config {

// Both persistors have the same type, so swapping these arguments would still compile but give
// each half the other's file. The Cloud Foundry one goes first.
std::shared_ptr<ReadWriter> NewCoreConfig(ErrorHandler error_handler) {
  return NewCoreConfigFromPersistor(
      std::make_shared<configuration::DiskPersistor>(config_helpers::CFConfigFilePath()),
      std::make_shared<configuration::DiskPersistor>(config_helpers::ConfigFilePath()), std::move(error_handler));
}

// cf_persistor must not be null, since the constructor dereferences it.
std::shared_ptr<ReadWriter> NewCoreConfigFromPersistor(std::shared_ptr<configuration::Persistor> cf_persistor,
                                                       std::shared_ptr<configuration::Persistor> host_persistor,
                                                       ErrorHandler error_handler) {
  return std::make_shared<repository>(std::move(cf_persistor), std::move(host_persistor), std::move(error_handler));
}

// The handler is copied for the host half and moved only into the Cloud Foundry half, so both have
// it. host_ is built first because cf_ is constructed with a reference to it.
repository::repository(std::shared_ptr<configuration::Persistor> cf_persistor,
                       std::shared_ptr<configuration::Persistor> host_persistor, ErrorHandler error_handler)
    : host_(std::make_unique<zorvConfig>(std::move(host_persistor), error_handler)) {
  // Has to run before the next line, which moves cf_persistor away and leaves the pointer null.
  CFConfigData initial = createCFConfigFromPersistor(*cf_persistor);
  cf_ = std::make_unique<cfConfigWrapper>(std::move(cf_persistor), std::move(error_handler), std::move(initial), *host_);
}

// Operations that join both files.

bool repository::IsLoggedIn() { return host_->IsLoggedIn() || cf_->IsLoggedIn(); }

// Looks at the host half only, so a session that exists just in the Cloud Foundry half gives false
// even though IsLoggedIn gives true.
bool repository::IsLoggedInWithServiceID() {
  return host_->IsLoggedIn() && host_->TokenInfo().SubjectType == "ServiceId";
}

// The host half's address wins; the Cloud Foundry one is used only when the host has none.
std::string repository::UserEmail() {
  std::string email = host_->UserEmail();
  if (email.empty()) email = cf_->UserEmail();
  return email;
}

// The store keeps ownership, so the reference must not be used after the store is gone.
core_config::CFConfig& repository::CFConfig() { return *cf_; }
bool repository::HasTargetedCF() { return cf_->HasAPIEndpoint(); }
// With a Cloud Foundry endpoint set, exactly one of this and HasTargetedPublicCF is true,
// depending on the host's flag. Without an endpoint both are false, whatever the flag says.
bool repository::HasTargetedCFEE() { return cf_->HasAPIEndpoint() && host_->CFEETargeted(); }
bool repository::HasTargetedPublicCF() { return cf_->HasAPIEndpoint() && !host_->CFEETargeted(); }

// This setter and the next three write to both halves, host first. The matching getters of this
// class read the host's value only, so a change made to cf_ alone would not show in them.
void repository::SetSSLDisabled(bool disabled) {
  host_->SetSSLDisabled(disabled);
  cf_->SetSSLDisabled(disabled);
}
void repository::SetColorEnabled(const std::string& enabled) {
  host_->SetColorEnabled(enabled);
  cf_->SetColorEnabled(enabled);
}
void repository::SetTrace(const std::string& trace) {
  host_->SetTrace(trace);
  cf_->SetTrace(trace);
}
void repository::SetLocale(const std::string& locale) {
  host_->SetLocale(locale);
  cf_->SetLocale(locale);
}

// The CFEE flag is reset along with the endpoints. If it stayed true, the next Cloud Foundry
// endpoint to be set would count as CFEE instead of public.
void repository::UnsetAPI() {
  host_->UnsetAPI();
  host_->SetCFEETargeted(false);
  host_->SetCFEEEnvID("");
  cf_->UnsetAPI();
}

// Both sessions have to go: IsLoggedIn is true as long as either half is logged in.
void repository::ClearSession() {
  host_->ClearSession();
  cf_->ClearSession();
}

// Everything else is the host half's.

std::string repository::APIEndpoint() { return host_->APIEndpoint(); }
std::string repository::CFEEEnvID() { return host_->CFEEEnvID(); }
std::string repository::CLIInfoEndpoint() { return host_->CLIInfoEndpoint(); }
bool repository::CheckCLIVersionDisabled() { return host_->CheckCLIVersionDisabled(); }
std::string repository::CloudName() { return host_->CloudName(); }
std::string repository::CloudType() { return host_->CloudType(); }
std::string repository::ColorEnabled() { return host_->ColorEnabled(); }
std::string repository::ConsoleEndpoint() { return host_->ConsoleEndpoint(); }
models::Account repository::CurrentAccount() { return host_->CurrentAccount(); }
models::Region repository::CurrentRegion() { return host_->CurrentRegion(); }
models::ResourceGroup repository::CurrentResourceGroup() { return host_->CurrentResourceGroup(); }
int64_t repository::HTTPTimeout() { return host_->HTTPTimeout(); }
// Asks about the host's endpoint; HasTargetedCF is the test for the Cloud Foundry one.
bool repository::HasAPIEndpoint() { return host_->HasAPIEndpoint(); }
bool repository::HasTargetedAccount() { return host_->HasTargetedAccount(); }
bool repository::HasTargetedRegion() { return host_->HasTargetedRegion(); }
bool repository::HasTargetedResourceGroup() { return host_->HasTargetedResourceGroup(); }
std::string repository::IAMEndpoint() { return host_->IAMEndpoint(); }
std::string repository::IAMID() { return host_->IAMID(); }
std::string repository::IAMRefreshToken() { return host_->IAMRefreshToken(); }
std::string repository::IAMToken() { return host_->IAMToken(); }
std::string repository::IMSAccountID() { return host_->IMSAccountID(); }
bool repository::IsSSLDisabled() { return host_->IsSSLDisabled(); }
std::string repository::Locale() { return host_->Locale(); }
std::optional<models::PluginRepo> repository::PluginRepo(const std::string& name) { return host_->PluginRepo(name); }
std::vector<models::PluginRepo> repository::PluginRepos() { return host_->PluginRepos(); }
std::string repository::SDKVersion() { return host_->SDKVersion(); }
// Leaves the Cloud Foundry endpoint alone, which is set through CFConfig().
void repository::SetAPIEndpoint(const std::string& v) { host_->SetAPIEndpoint(v); }
void repository::SetAccount(const models::Account& v) { host_->SetAccount(v); }
void repository::SetCFEEEnvID(const std::string& v) { host_->SetCFEEEnvID(v); }
// Changes the flag without touching the environment ID; in this class only UnsetAPI resets the two
// together.
void repository::SetCFEETargeted(bool v) { host_->SetCFEETargeted(v); }
void repository::SetCLIInfoEndpoint(const std::string& v) { host_->SetCLIInfoEndpoint(v); }
void repository::SetCheckCLIVersionDisabled(bool v) { host_->SetCheckCLIVersionDisabled(v); }
void repository::SetCloudName(const std::string& v) { host_->SetCloudName(v); }
void repository::SetCloudType(const std::string& v) { host_->SetCloudType(v); }
void repository::SetConsoleEndpoint(const std::string& v) { host_->SetConsoleEndpoint(v); }
void repository::SetHTTPTimeout(int64_t v) { host_->SetHTTPTimeout(v); }
void repository::SetIAMEndpoint(const std::string& v) { host_->SetIAMEndpoint(v); }
void repository::SetIAMRefreshToken(const std::string& v) { host_->SetIAMRefreshToken(v); }
void repository::SetIAMToken(const std::string& v) { host_->SetIAMToken(v); }
std::string repository::HostFilePath() { return host_->FilePath(); }
void repository::KeepIAMTokens(const std::string& token, const std::string& refresh_token) {
  host_->KeepIAMTokens(token, refresh_token);
}
// Going through the host half is enough, as both halves were given the same handler.
void repository::ReportError(const base::ErrorPtr& err) { host_->ReportError(err); }
void repository::SetPluginRepo(const models::PluginRepo& v) { host_->SetPluginRepo(v); }
void repository::SetRegion(const models::Region& v) { host_->SetRegion(v); }
void repository::SetResourceGroup(const models::ResourceGroup& v) { host_->SetResourceGroup(v); }
void repository::SetUpdateCheckInterval(std::chrono::nanoseconds v) { host_->SetUpdateCheckInterval(v); }
void repository::SetUpdateNotificationInterval(std::chrono::nanoseconds v) { host_->SetUpdateNotificationInterval(v); }
void repository::SetUpdateRetryCheckInterval(std::chrono::nanoseconds v) { host_->SetUpdateRetryCheckInterval(v); }
void repository::SetUsageStatsDisabled(bool v) { host_->SetUsageStatsDisabled(v); }
std::string repository::Trace() { return host_->Trace(); }
void repository::UnsetPluginRepo(const std::string& name) { host_->UnsetPluginRepo(name); }
std::chrono::nanoseconds repository::UpdateCheckInterval() { return host_->UpdateCheckInterval(); }
std::chrono::nanoseconds repository::UpdateNotificationInterval() { return host_->UpdateNotificationInterval(); }
std::chrono::nanoseconds repository::UpdateRetryCheckInterval() { return host_->UpdateRetryCheckInterval(); }
bool repository::UsageStatsDisabled() { return host_->UsageStatsDisabled(); }
std::string repository::UserDisplayText() { return host_->UserDisplayText(); }

}  // namespace sdk::core_config
