#include "sdk/configuration/core_config/cf_config_data.h"

#include "sdk/configuration/core_config/field_decoder.h"
#include "sdk/configuration/core_config/record_codec.h"

namespace sdk::core_config {

base::Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCFConfigVersion;
  base::json::Writer w("  ");
  w.BeginObject();
  w.Key("ConfigVersion").Int(ConfigVersion);
  w.Key("Target").String(Target);
  w.Key("APIVersion").String(APIVersion);
  w.Key("AuthorizationEndpoint").String(AuthorizationEndpoint);
  w.Key("LoggregatorEndpoint").String(LoggregatorEndpoint);
  w.Key("DopplerEndpoint").String(DopplerEndpoint);
  w.Key("UaaEndpoint").String(UaaEndpoint);
  w.Key("RoutingAPIEndpoint").String(RoutingAPIEndpoint);
  w.Key("AccessToken").String(AccessToken);
  w.Key("RefreshToken").String(RefreshToken);
  w.Key("UAAOAuthClient").String(UAAOAuthClient);
  w.Key("UAAOAuthClientSecret").String(UAAOAuthClientSecret);
  w.Key("SSHOAuthClient").String(SSHOAuthClient);
  w.Key("OrganizationFields");
  Encode(w, OrganizationFields);
  w.Key("SpaceFields");
  Encode(w, SpaceFields);
  w.Key("SSLDisabled").Bool(SSLDisabled);
  w.Key("AsyncTimeout").Uint(AsyncTimeout);
  w.Key("Trace").String(Trace);
  w.Key("ColorEnabled").String(ColorEnabled);
  w.Key("Locale").String(Locale);
  w.Key("PluginRepos");
  Encode(w, PluginRepos);
  w.Key("MinCLIVersion").String(MinCLIVersion);
  w.Key("MinRecommendedCLIVersion").String(MinRecommendedCLIVersion);
  w.EndObject();
  return w.Take();
}

base::ErrorPtr CFConfigData::Unmarshal(std::string_view bytes) {
  auto err = DecodeRecord(bytes, "CFConfigData", [this](FieldDecoder& d) {
    d.Int("ConfigVersion", ConfigVersion).String("Target", Target).String("APIVersion", APIVersion);
    d.String("AuthorizationEndpoint", AuthorizationEndpoint).String("LoggregatorEndpoint", LoggregatorEndpoint);
    d.String("DopplerEndpoint", DopplerEndpoint).String("UaaEndpoint", UaaEndpoint);
    d.String("RoutingAPIEndpoint", RoutingAPIEndpoint).String("AccessToken", AccessToken);
    d.String("RefreshToken", RefreshToken).String("UAAOAuthClient", UAAOAuthClient);
    d.String("UAAOAuthClientSecret", UAAOAuthClientSecret).String("SSHOAuthClient", SSHOAuthClient);
    d.Object("OrganizationFields", [this](FieldDecoder& n) { Decode(n, OrganizationFields); });
    d.Object("SpaceFields", [this](FieldDecoder& n) { Decode(n, SpaceFields); });
    d.Bool("SSLDisabled", SSLDisabled).Uint("AsyncTimeout", AsyncTimeout);
    d.String("Trace", Trace).String("ColorEnabled", ColorEnabled).String("Locale", Locale);
    DecodePluginRepos(d, PluginRepos);
    d.String("MinCLIVersion", MinCLIVersion).String("MinRecommendedCLIVersion", MinRecommendedCLIVersion);
  });
  if (err) return err;
  if (ConfigVersion == kCFConfigVersion) {
    raw.UnmarshalLater(bytes);
    return nullptr;
  }
  // Another version's layout is not ours to interpret: read as empty.
  *this = CFConfigData{};
  return nullptr;
}

}  // namespace sdk::core_config
