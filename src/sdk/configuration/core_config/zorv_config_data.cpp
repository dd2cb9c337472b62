#include "sdk/configuration/core_config/zorv_config_data.h"

#include "sdk/configuration/core_config/field_decoder.h"
#include "sdk/configuration/core_config/record_codec.h"

namespace sdk::core_config {

base::Result<std::string> ZORVConfigData::Marshal() {
  base::json::Writer w("  ");
  w.BeginObject();
  w.Key("APIEndpoint").String(APIEndpoint);
  w.Key("ConsoleEndpoint").String(ConsoleEndpoint);
  w.Key("CloudType").String(CloudType);
  w.Key("CloudName").String(CloudName);
  w.Key("Region").String(Region);
  w.Key("RegionID").String(RegionID);
  w.Key("IAMEndpoint").String(IAMEndpoint);
  w.Key("IAMToken").String(IAMToken);
  w.Key("IAMRefreshToken").String(IAMRefreshToken);
  w.Key("Account");
  Encode(w, Account);
  w.Key("ResourceGroup");
  Encode(w, ResourceGroup);
  w.Key("CFEETargeted").Bool(CFEETargeted);
  w.Key("CFEEEnvID").String(CFEEEnvID);
  w.Key("PluginRepos");
  Encode(w, PluginRepos);
  w.Key("SSLDisabled").Bool(SSLDisabled);
  w.Key("Locale").String(Locale);
  w.Key("Trace").String(Trace);
  w.Key("ColorEnabled").String(ColorEnabled);
  w.Key("HTTPTimeout").Int(HTTPTimeout);
  w.Key("CLIInfoEndpoint").String(CLIInfoEndpoint);
  w.Key("CheckCLIVersionDisabled").Bool(CheckCLIVersionDisabled);
  w.Key("UsageStatsDisabled").Bool(UsageStatsDisabled);
  w.Key("SDKVersion").String(SDKVersion);
  w.Key("UpdateCheckInterval").Int(UpdateCheckInterval.count());
  w.Key("UpdateRetryCheckInterval").Int(UpdateRetryCheckInterval.count());
  w.Key("UpdateNotificationInterval").Int(UpdateNotificationInterval.count());
  w.EndObject();
  return w.Take();
}

base::ErrorPtr ZORVConfigData::Unmarshal(std::string_view bytes) {
  auto err = DecodeRecord(bytes, "ZORVConfigData", [this](FieldDecoder& d) {
    d.String("APIEndpoint", APIEndpoint).String("ConsoleEndpoint", ConsoleEndpoint);
    d.String("CloudType", CloudType).String("CloudName", CloudName);
    d.String("Region", Region).String("RegionID", RegionID).String("IAMEndpoint", IAMEndpoint);
    d.String("IAMToken", IAMToken).String("IAMRefreshToken", IAMRefreshToken);
    d.Object("Account", [this](FieldDecoder& n) { Decode(n, Account); });
    d.Object("ResourceGroup", [this](FieldDecoder& n) { Decode(n, ResourceGroup); });
    d.Bool("CFEETargeted", CFEETargeted).String("CFEEEnvID", CFEEEnvID);
    DecodePluginRepos(d, PluginRepos);
    d.Bool("SSLDisabled", SSLDisabled).String("Locale", Locale).String("Trace", Trace);
    d.String("ColorEnabled", ColorEnabled).Int("HTTPTimeout", HTTPTimeout);
    d.String("CLIInfoEndpoint", CLIInfoEndpoint).Bool("CheckCLIVersionDisabled", CheckCLIVersionDisabled);
    d.Bool("UsageStatsDisabled", UsageStatsDisabled).String("SDKVersion", SDKVersion);
    d.Duration("UpdateCheckInterval", UpdateCheckInterval);
    d.Duration("UpdateRetryCheckInterval", UpdateRetryCheckInterval);
    d.Duration("UpdateNotificationInterval", UpdateNotificationInterval);
  });
  if (err) return err;
  raw.UnmarshalLater(bytes);
  return nullptr;
}

}  // namespace sdk::core_config
