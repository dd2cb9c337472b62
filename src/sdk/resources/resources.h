// The SDK's embedded resources: its message catalogues, one per locale, under
// "i18n/resources/<locale>.all.json".
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "sdk/i18n/compiled_catalogue.h"

namespace sdk::resources {

// The resource's bytes, decompressed on demand (see ReadAsset for the errors).
base::Result<std::string> Asset(const std::string& name);

// All resource names of the module, in ascending order.
std::vector<std::string> AssetNames();

// The named catalogue as the build compiled it, or null.
const i18n::CompiledCatalogue* CompiledAsset(const std::string& name);

}  // namespace sdk::resources
