/*
 * Gives access by name to the embedded catalogues, either as file bytes or in compiled form, by
 * searching two generated tables.
 */
#include "plugin/resources/resources.h"

#include "sdk/resources/embedded.h"

namespace plugin::resources {

// Defined in the generated source of the build directory.
extern const sdk::resources::EmbeddedFile kEmbeddedFiles[];
// The arrays are declared without a length, so each needs its count beside it.
extern const std::size_t kEmbeddedFileCount;
extern const sdk::i18n::CompiledCatalogue kCompiledCatalogues[];
extern const std::size_t kCompiledCatalogueCount;

base::Result<std::string> Asset(const std::string& name) {
  return sdk::resources::ReadAsset({kEmbeddedFiles, kEmbeddedFileCount}, name);
}

const sdk::i18n::CompiledCatalogue* CompiledAsset(const std::string& name) {
  return sdk::i18n::CompiledTable{kCompiledCatalogues, kCompiledCatalogueCount}.Find(name);
}

}  // namespace plugin::resources
