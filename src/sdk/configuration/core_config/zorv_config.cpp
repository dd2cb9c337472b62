/*
 * Gives typed access to the host configuration record. Getters pass Read a small function that
 * copies a value out, and setters pass Write one that changes the record; both come from the
 * ConfigHalf base, which is given the persistor and the error handler. User details are not stored
 * fields but claims decoded from the IAM token on demand, so they change with it. New token values
 * take their own way, through WriteToken or KeepToken.
 */
#include "sdk/configuration/core_config/zorv_config.h"

#include "sdk/ceruvex/env.h"
#include "sdk/configuration/core_config/name_fold.h"

namespace sdk::core_config {

// Named apart from the Cloud Foundry half's alias: the two files may share a unity batch.
using HD = ZORVConfigData;

zorvConfig::zorvConfig(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler)
    : ConfigHalf(std::move(persistor), std::move(handler)) {}

// Replaces whatever version the record held with that of the running SDK. This is the one place
// here that sets SDKVersion, which has no setter.
void zorvConfig::BeforeOrdinarySave(HD& data) { data.SDKVersion = ceruvex::Version.String(); }

std::string zorvConfig::APIEndpoint() { return Read([](const HD& d) { return d.APIEndpoint; }); }
bool zorvConfig::HasAPIEndpoint() { return !APIEndpoint().empty(); }
std::string zorvConfig::ConsoleEndpoint() { return Read([](const HD& d) { return d.ConsoleEndpoint; }); }
std::string zorvConfig::CloudType() { return Read([](const HD& d) { return d.CloudType; }); }
std::string zorvConfig::CloudName() { return Read([](const HD& d) { return d.CloudName; }); }

models::Region zorvConfig::CurrentRegion() {
  // Filled by position, the id before the name; SetRegion does the reverse with named members, so
  // the two must agree.
  return Read([](const HD& d) { return models::Region{d.RegionID, d.Region}; });
}
// Judged by the name alone: a record with only a RegionID counts as no region.
bool zorvConfig::HasTargetedRegion() { return !CurrentRegion().Name.empty(); }

std::string zorvConfig::IAMEndpoint() { return Read([](const HD& d) { return d.IAMEndpoint; }); }
std::string zorvConfig::IAMToken() { return Read([](const HD& d) { return d.IAMToken; }); }
std::string zorvConfig::IAMRefreshToken() { return Read([](const HD& d) { return d.IAMRefreshToken; }); }
// Tells that a token is stored; its expiry claim is not looked at.
bool zorvConfig::IsLoggedIn() { return !IAMToken().empty(); }

IAMTokenInfo zorvConfig::TokenInfo() { return NewIAMTokenInfo(IAMToken()); }
std::string zorvConfig::UserEmail() { return TokenInfo().UserEmail; }
std::string zorvConfig::IAMID() { return TokenInfo().IAMID; }
std::string zorvConfig::IMSAccountID() { return TokenInfo().Accounts.IMSAccountID; }
std::string zorvConfig::UserDisplayText() {
  // Decoded once and kept, since each TokenInfo call parses the token again. Without an email the
  // subject claim is shown, and with no readable token both are empty and so is the result.
  IAMTokenInfo info = TokenInfo();
  return info.UserEmail.empty() ? info.Subject : info.UserEmail;
}

models::Account zorvConfig::CurrentAccount() { return Read([](const HD& d) { return d.Account; }); }
bool zorvConfig::HasTargetedAccount() { return !CurrentAccount().GUID.empty(); }
models::ResourceGroup zorvConfig::CurrentResourceGroup() { return Read([](const HD& d) { return d.ResourceGroup; }); }
bool zorvConfig::HasTargetedResourceGroup() {
  // One copy serves both tests, so GUID and name come from the same read. A group with just one of
  // them does not count as targeted.
  const models::ResourceGroup g = CurrentResourceGroup();
  return !g.GUID.empty() && !g.Name.empty();
}
bool zorvConfig::CFEETargeted() { return Read([](const HD& d) { return d.CFEETargeted; }); }
std::string zorvConfig::CFEEEnvID() { return Read([](const HD& d) { return d.CFEEEnvID; }); }

std::vector<models::PluginRepo> zorvConfig::PluginRepos() {
  // An absent list and an empty one look the same to the caller.
  return Read([](const HD& d) { return d.PluginRepos.value_or(std::vector<models::PluginRepo>{}); });
}

std::optional<models::PluginRepo> zorvConfig::PluginRepo(const std::string& name) {
  // The return type is spelled out because the two returns, a PluginRepo and std::nullopt, would
  // not deduce to one type. The first match in stored order wins.
  return Read([&name](const HD& d) -> std::optional<models::PluginRepo> {
    if (d.PluginRepos) {
      for (const auto& r : *d.PluginRepos) {
        if (EqualFold(r.Name, name)) return r;
      }
    }
    return std::nullopt;
  });
}

bool zorvConfig::IsSSLDisabled() { return Read([](const HD& d) { return d.SSLDisabled; }); }
std::string zorvConfig::Locale() { return Read([](const HD& d) { return d.Locale; }); }
std::string zorvConfig::Trace() { return Read([](const HD& d) { return d.Trace; }); }
std::string zorvConfig::ColorEnabled() { return Read([](const HD& d) { return d.ColorEnabled; }); }
int64_t zorvConfig::HTTPTimeout() { return Read([](const HD& d) { return d.HTTPTimeout; }); }
std::string zorvConfig::CLIInfoEndpoint() { return Read([](const HD& d) { return d.CLIInfoEndpoint; }); }
bool zorvConfig::CheckCLIVersionDisabled() { return Read([](const HD& d) { return d.CheckCLIVersionDisabled; }); }
bool zorvConfig::UsageStatsDisabled() { return Read([](const HD& d) { return d.UsageStatsDisabled; }); }
std::string zorvConfig::SDKVersion() { return Read([](const HD& d) { return d.SDKVersion; }); }
std::chrono::nanoseconds zorvConfig::UpdateCheckInterval() {
  return Read([](const HD& d) { return d.UpdateCheckInterval; });
}
std::chrono::nanoseconds zorvConfig::UpdateRetryCheckInterval() {
  return Read([](const HD& d) { return d.UpdateRetryCheckInterval; });
}
std::chrono::nanoseconds zorvConfig::UpdateNotificationInterval() {
  return Read([](const HD& d) { return d.UpdateNotificationInterval; });
}

void zorvConfig::SetAPIEndpoint(const std::string& v) { Write([&](HD& d) { d.APIEndpoint = v; }); }
void zorvConfig::SetConsoleEndpoint(const std::string& v) { Write([&](HD& d) { d.ConsoleEndpoint = v; }); }
void zorvConfig::SetCloudType(const std::string& v) { Write([&](HD& d) { d.CloudType = v; }); }
void zorvConfig::SetCloudName(const std::string& v) { Write([&](HD& d) { d.CloudName = v; }); }
void zorvConfig::SetRegion(const models::Region& r) {
  // Name and id change within one Write, so that the new name is not saved with the old id.
  Write([&](HD& d) {
    d.Region = r.Name;
    d.RegionID = r.MCCPID;
  });
}
void zorvConfig::SetIAMEndpoint(const std::string& v) { Write([&](HD& d) { d.IAMEndpoint = v; }); }
// The text beside the member equals the key of that member's row in FieldTable<ZORVConfigData>;
// change both together.
void zorvConfig::SetIAMToken(const std::string& v) { WriteToken(&HD::IAMToken, "IAMToken", v); }
void zorvConfig::SetIAMRefreshToken(const std::string& v) { WriteToken(&HD::IAMRefreshToken, "IAMRefreshToken", v); }
void zorvConfig::KeepIAMTokens(const std::string& token, const std::string& refresh_token) {
  KeepToken(&HD::IAMToken, "IAMToken", token);
  KeepToken(&HD::IAMRefreshToken, "IAMRefreshToken", refresh_token);
}
std::string zorvConfig::FilePath() {
  const auto* disk = dynamic_cast<const configuration::DiskPersistor*>(&persistor());
  return disk != nullptr ? disk->Path() : std::string();
}
void zorvConfig::SetAccount(const models::Account& a) { Write([&](HD& d) { d.Account = a; }); }
void zorvConfig::SetResourceGroup(const models::ResourceGroup& g) { Write([&](HD& d) { d.ResourceGroup = g; }); }
void zorvConfig::SetCFEETargeted(bool v) { Write([&](HD& d) { d.CFEETargeted = v; }); }
void zorvConfig::SetCFEEEnvID(const std::string& v) { Write([&](HD& d) { d.CFEEEnvID = v; }); }

void zorvConfig::SetPluginRepo(const models::PluginRepo& repo) {
  Write([&](HD& d) {
    // A null list leaves the optional empty, and it must hold a vector before it is dereferenced.
    // The push does not look for an equal name: after adding "a" twice the list holds two, and
    // PluginRepo("a") returns the earlier.
    if (!d.PluginRepos) d.PluginRepos.emplace();
    d.PluginRepos->push_back(repo);
  });
}

void zorvConfig::UnsetPluginRepo(const std::string& name) {
  Write([&](HD& d) {
    if (!d.PluginRepos) return;
    const std::string wanted = ToLower(name);
    for (auto it = d.PluginRepos->begin(); it != d.PluginRepos->end(); ++it) {
      if (ToLower(it->Name) == wanted) {
        // erase invalidates the iterator, so the loop must end here; one entry goes per call even
        // when names repeat. Removing the last entry leaves an empty list, not an absent one.
        d.PluginRepos->erase(it);
        return;
      }
    }
  });
}

void zorvConfig::SetSSLDisabled(bool v) { Write([&](HD& d) { d.SSLDisabled = v; }); }
void zorvConfig::SetLocale(const std::string& v) { Write([&](HD& d) { d.Locale = v; }); }
void zorvConfig::SetTrace(const std::string& v) { Write([&](HD& d) { d.Trace = v; }); }
void zorvConfig::SetColorEnabled(const std::string& v) { Write([&](HD& d) { d.ColorEnabled = v; }); }
void zorvConfig::SetHTTPTimeout(int64_t v) { Write([&](HD& d) { d.HTTPTimeout = v; }); }
void zorvConfig::SetCLIInfoEndpoint(const std::string& v) { Write([&](HD& d) { d.CLIInfoEndpoint = v; }); }
void zorvConfig::SetCheckCLIVersionDisabled(bool v) { Write([&](HD& d) { d.CheckCLIVersionDisabled = v; }); }
void zorvConfig::SetUsageStatsDisabled(bool v) { Write([&](HD& d) { d.UsageStatsDisabled = v; }); }
void zorvConfig::SetUpdateCheckInterval(std::chrono::nanoseconds v) {
  Write([&](HD& d) { d.UpdateCheckInterval = v; });
}
void zorvConfig::SetUpdateRetryCheckInterval(std::chrono::nanoseconds v) {
  Write([&](HD& d) { d.UpdateRetryCheckInterval = v; });
}
void zorvConfig::SetUpdateNotificationInterval(std::chrono::nanoseconds v) {
  Write([&](HD& d) { d.UpdateNotificationInterval = v; });
}

// Drops both tokens with the account and resource group; endpoints, region and settings stay.
// IsLoggedIn is false afterwards, and the claim getters give empty text.
void zorvConfig::ClearSession() {
  Write([](HD& d) {
    d.IAMToken.clear();
    d.IAMRefreshToken.clear();
    d.Account = {};
    d.ResourceGroup = {};
  });
}

// The counterpart for the target: endpoint, region and cloud fields go, while tokens, account and
// resource group stay, so a login outlasts it. CLIInfoEndpoint is left too.
void zorvConfig::UnsetAPI() {
  Write([](HD& d) {
    d.APIEndpoint.clear();
    d.Region.clear();
    d.RegionID.clear();
    d.ConsoleEndpoint.clear();
    d.IAMEndpoint.clear();
    d.CloudName.clear();
    d.CloudType.clear();
  });
}

}  // namespace sdk::core_config
