// The plug-in's embedded resources: its message catalogues, one per locale,
// under "plugin/i18n/resources/<locale>.all.json".
#pragma once

#include <string>

#include "base/error.h"
#include "sdk/i18n/compiled_catalogue.h"

namespace plugin::resources {

// The resource's bytes, decompressed on demand; a backslash in name counts as
// "/". Errors: "Asset <name> not found", "Asset <name> can't read by error: ...".
base::Result<std::string> Asset(const std::string& name);

// The named catalogue as the build compiled it, or null.
const sdk::i18n::CompiledCatalogue* CompiledAsset(const std::string& name);

}  // namespace plugin::resources
