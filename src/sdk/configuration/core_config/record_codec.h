// Encoding and decoding of the small records that both configuration files
// nest.
#pragma once

#include <optional>
#include <vector>

#include "base/json_writer.h"
#include "sdk/configuration/core_config/field_decoder.h"
#include "sdk/models/account.h"
#include "sdk/models/cf_fields.h"
#include "sdk/models/plugin_repo.h"
#include "sdk/models/resource_group.h"

namespace sdk::core_config {

// Each Encode writes exactly one JSON value, so call it only where the writer expects one: at the
// top, after Key, or inside an array.
void Encode(base::json::Writer& w, const models::Account& a);
void Encode(base::json::Writer& w, const models::ResourceGroup& g);
void Encode(base::json::Writer& w, const models::PluginRepo& r);
void Encode(base::json::Writer& w, const std::optional<std::vector<models::PluginRepo>>& repos);
void Encode(base::json::Writer& w, const models::QuotaFields& q);
void Encode(base::json::Writer& w, const models::OrganizationFields& o);
void Encode(base::json::Writer& w, const models::SpaceFields& s);

// Decode returns nothing: a mismatch is kept by the decoder, and the caller has to ask it for the
// error. Fields whose key is missing keep what they held, so pass a record already set to its
// defaults.
void Decode(FieldDecoder& d, models::Account& a);
void Decode(FieldDecoder& d, models::ResourceGroup& g);
void Decode(FieldDecoder& d, models::PluginRepo& r);
void Decode(FieldDecoder& d, models::QuotaFields& q);
void Decode(FieldDecoder& d, models::OrganizationFields& o);
void Decode(FieldDecoder& d, models::SpaceFields& s);

// Decodes the "PluginRepos" member.
void DecodePluginRepos(FieldDecoder& d, std::optional<std::vector<models::PluginRepo>>& repos);

}  // namespace sdk::core_config
