/*
 * Turns the host record into indented JSON text and back through its field table, keeping the
 * file's members in raw after a successful decode.
 */
#include "sdk/configuration/core_config/zorv_config_data.h"

#include "sdk/configuration/core_config/field_decoder.h"

namespace sdk::core_config {

base::Result<std::string> ZORVConfigData::Marshal() {
  base::json::Writer w("  ");
  WriteFields(w, *this);
  return w.Take();
}

base::ErrorPtr ZORVConfigData::Unmarshal(std::string_view bytes) {
  auto err = DecodeFields(bytes, "ZORVConfigData", *this);
  if (err) return err;
  raw.UnmarshalLater(bytes);
  return nullptr;
}

}  // namespace sdk::core_config
