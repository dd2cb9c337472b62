// The SDK's embedded resources: its message catalogues, one per locale, under
// "i18n/resources/<locale>.all.json".
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace sdk::resources {

// The resource's bytes, decompressed on demand (see ReadAsset for the errors).
base::Result<std::string> Asset(const std::string& name);

// All resource names of the module, in ascending order.
std::vector<std::string> AssetNames();

}  // namespace sdk::resources
