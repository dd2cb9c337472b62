#include "sdk/configuration/core_config/cf_config_data.h"

#include "sdk/configuration/core_config/field_decoder.h"

namespace sdk::core_config {

base::Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCFConfigVersion;
  base::json::Writer w("  ");
  WriteFields(w, *this);
  return w.Take();
}

base::ErrorPtr CFConfigData::Unmarshal(std::string_view bytes) {
  auto err = DecodeFields(bytes, "CFConfigData", *this);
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
