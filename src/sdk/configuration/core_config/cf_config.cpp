/*
 * Exposes the fields of one CFConfigData through getters and setters that pass small lambdas to
 * Read and Write, with the two tokens going through WriteToken instead. Yes/no queries and token
 * details are worked out from those fields when asked for. createCFConfigFromPersistor supplies
 * starting data, while ClearSession and UnsetAPI each reset their own group of fields. The
 * wrapper's UnsetAPI carries the reset over to the host configuration.
 */
#include "sdk/configuration/core_config/cf_config.h"

#include "sdk/configuration/core_config/zorv_config.h"

namespace sdk::core_config {

// Named apart from the host half's alias: the two files may share a unity batch.
using CFD = CFConfigData;

CFConfigData createCFConfigFromPersistor(configuration::Persistor& persistor) {
  CFConfigData data;
  data.UAAOAuthClient = "cf";
  data.UAAOAuthClientSecret = "";
  // The community repository is added only when the persistor reports nothing stored, so an
  // existing configuration does not get the entry from here.
  if (!persistor.Exists()) {
    data.PluginRepos = std::vector<models::PluginRepo>{{kCFCommunityRepoName, kCFCommunityRepoURL}};
  }
  return data;
}

cfConfig::cfConfig(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler, CFConfigData initial)
    : ConfigHalf(std::move(persistor), std::move(handler), std::move(initial)) {}

std::string cfConfig::APIEndpoint() { return Read([](const CFD& d) { return d.Target; }); }
std::string cfConfig::APIVersion() { return Read([](const CFD& d) { return d.APIVersion; }); }
std::string cfConfig::AuthenticationEndpoint() { return Read([](const CFD& d) { return d.AuthorizationEndpoint; }); }
models::OrganizationFields cfConfig::CurrentOrganization() {
  // The lambda returns by value, so the caller gets a copy and changing it does not alter the
  // configuration.
  return Read([](const CFD& d) { return d.OrganizationFields; });
}
models::SpaceFields cfConfig::CurrentSpace() { return Read([](const CFD& d) { return d.SpaceFields; }); }
std::string cfConfig::DopplerEndpoint() { return Read([](const CFD& d) { return d.DopplerEndpoint; }); }
bool cfConfig::HasAPIEndpoint() {
  // Both fields are tested inside one Read, so the answer comes from a single view of the data. A
  // target without a version counts as no endpoint.
  return Read([](const CFD& d) { return !d.APIVersion.empty() && !d.Target.empty(); });
}
bool cfConfig::HasTargetedOrganization() {
  // One copy is taken and both fields are tested on it, so the GUID and the name come from the
  // same read.
  const models::OrganizationFields o = CurrentOrganization();
  return !o.GUID.empty() && !o.Name.empty();
}
bool cfConfig::HasTargetedSpace() {
  const models::SpaceFields s = CurrentSpace();
  return !s.GUID.empty() && !s.Name.empty();
}
// Tests only that a token is present; its expiry is not looked at.
bool cfConfig::IsLoggedIn() { return !UAAToken().empty(); }
std::string cfConfig::LoggregatorEndpoint() { return Read([](const CFD& d) { return d.LoggregatorEndpoint; }); }
std::string cfConfig::MinCFCLIVersion() { return Read([](const CFD& d) { return d.MinCLIVersion; }); }
std::string cfConfig::MinRecommendedCFCLIVersion() {
  return Read([](const CFD& d) { return d.MinRecommendedCLIVersion; });
}
std::string cfConfig::RoutingAPIEndpoint() { return Read([](const CFD& d) { return d.RoutingAPIEndpoint; }); }
std::string cfConfig::SSHOAuthClient() { return Read([](const CFD& d) { return d.SSHOAuthClient; }); }
std::string cfConfig::UAAEndpoint() { return Read([](const CFD& d) { return d.UaaEndpoint; }); }
std::string cfConfig::UAARefreshToken() { return Read([](const CFD& d) { return d.RefreshToken; }); }
std::string cfConfig::UAAToken() { return Read([](const CFD& d) { return d.AccessToken; }); }
std::string cfConfig::Trace() { return Read([](const CFD& d) { return d.Trace; }); }
std::string cfConfig::ColorEnabled() { return Read([](const CFD& d) { return d.ColorEnabled; }); }
std::string cfConfig::Locale() { return Read([](const CFD& d) { return d.Locale; }); }
bool cfConfig::IsSSLDisabled() { return Read([](const CFD& d) { return d.SSLDisabled; }); }

// Worked out from the current access token at each call, so the user getters below follow a
// SetUAAToken at once. Reading several of them repeats the work; call TokenInfo once to get a
// matching set.
UAATokenInfo cfConfig::TokenInfo() { return NewUAATokenInfo(UAAToken()); }
std::string cfConfig::UserEmail() { return TokenInfo().Email; }
std::string cfConfig::UserGUID() { return TokenInfo().UserGUID; }
std::string cfConfig::Username() { return TokenInfo().Username; }

// Sets the target alone. HasAPIEndpoint stays false until SetAPIVersion has stored a version too.
void cfConfig::SetAPIEndpoint(const std::string& v) { Write([&](CFD& d) { d.Target = v; }); }
void cfConfig::SetAPIVersion(const std::string& v) { Write([&](CFD& d) { d.APIVersion = v; }); }
// The field behind this accessor pair is AuthorizationEndpoint, despite the different method name.
void cfConfig::SetAuthenticationEndpoint(const std::string& v) { Write([&](CFD& d) { d.AuthorizationEndpoint = v; }); }
void cfConfig::SetDopplerEndpoint(const std::string& v) { Write([&](CFD& d) { d.DopplerEndpoint = v; }); }
void cfConfig::SetLoggregatorEndpoint(const std::string& v) { Write([&](CFD& d) { d.LoggregatorEndpoint = v; }); }
void cfConfig::SetMinCFCLIVersion(const std::string& v) { Write([&](CFD& d) { d.MinCLIVersion = v; }); }
void cfConfig::SetMinRecommendedCFCLIVersion(const std::string& v) {
  Write([&](CFD& d) { d.MinRecommendedCLIVersion = v; });
}
// Leaves the space as it was, so a caller that switches organizations has to call SetSpace as
// well.
void cfConfig::SetOrganization(const models::OrganizationFields& o) {
  Write([&](CFD& d) { d.OrganizationFields = o; });
}
void cfConfig::SetRoutingAPIEndpoint(const std::string& v) { Write([&](CFD& d) { d.RoutingAPIEndpoint = v; }); }
void cfConfig::SetSSHOAuthClient(const std::string& v) { Write([&](CFD& d) { d.SSHOAuthClient = v; }); }
void cfConfig::SetSpace(const models::SpaceFields& s) { Write([&](CFD& d) { d.SpaceFields = s; }); }
void cfConfig::SetUAAEndpoint(const std::string& v) { Write([&](CFD& d) { d.UaaEndpoint = v; }); }
// WriteToken takes the member to change and its name as text; keep the two in step when renaming a
// field.
void cfConfig::SetUAARefreshToken(const std::string& v) { WriteToken(&CFD::RefreshToken, "RefreshToken", v); }
void cfConfig::SetUAAToken(const std::string& v) { WriteToken(&CFD::AccessToken, "AccessToken", v); }
void cfConfig::SetTrace(const std::string& v) { Write([&](CFD& d) { d.Trace = v; }); }
void cfConfig::SetColorEnabled(const std::string& v) { Write([&](CFD& d) { d.ColorEnabled = v; }); }
void cfConfig::SetLocale(const std::string& v) { Write([&](CFD& d) { d.Locale = v; }); }
void cfConfig::SetSSLDisabled(bool v) { Write([&](CFD& d) { d.SSLDisabled = v; }); }

// Drops the tokens and the targeted organization and space in one Write, after which IsLoggedIn is
// false. The endpoints stay, so a new login can use the same API.
void cfConfig::ClearSession() {
  Write([](CFD& d) {
    d.AccessToken.clear();
    d.RefreshToken.clear();
    d.OrganizationFields = {};
    d.SpaceFields = {};
  });
}

// Clears the API version and the endpoints, which makes HasAPIEndpoint false. The tokens,
// organization, space and SSL setting are kept; ClearSession handles the session part.
void cfConfig::UnsetAPI() {
  Write([](CFD& d) {
    d.APIVersion.clear();
    d.Target.clear();
    d.AuthorizationEndpoint.clear();
    d.UaaEndpoint.clear();
    d.RoutingAPIEndpoint.clear();
    d.LoggregatorEndpoint.clear();
    d.DopplerEndpoint.clear();
  });
}

void cfConfigWrapper::UnsetAPI() {
  // The qualified name is needed: a plain UnsetAPI() would call this method again without end. The
  // host changes follow as separate calls, so the whole reset is not one write.
  cfConfig::UnsetAPI();
  host_.SetCFEEEnvID("");
  host_.SetCFEETargeted(false);
}

}  // namespace sdk::core_config
