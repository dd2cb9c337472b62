/*
 * Answers lookups by resource name by pairing the build-generated arrays with their lengths and
 * handing them to the table readers; it keeps no state of its own.
 */
#include "sdk/resources/resources.h"

#include "sdk/resources/embedded.h"

namespace sdk::resources {

// Defined in the generated source of the build directory.
extern const EmbeddedFile kEmbeddedFiles[];
// Each count must match its array, whose length is not known here.
extern const std::size_t kEmbeddedFileCount;
extern const i18n::CompiledCatalogue kCompiledCatalogues[];
extern const std::size_t kCompiledCatalogueCount;

namespace {
EmbeddedTable Table() { return {kEmbeddedFiles, kEmbeddedFileCount}; }
}  // namespace

base::Result<std::string> Asset(const std::string& name) { return ReadAsset(Table(), name); }

std::vector<std::string> AssetNames() { return ReadAssetNames(Table()); }

const i18n::CompiledCatalogue* CompiledAsset(const std::string& name) {
  return i18n::CompiledTable{kCompiledCatalogues, kCompiledCatalogueCount}.Find(name);
}

}  // namespace sdk::resources
