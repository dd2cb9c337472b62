#include "plugin/resources/resources.h"

#include "sdk/resources/embedded.h"

namespace plugin::resources {

// Defined in the generated source of the build directory.
extern const sdk::resources::EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

base::Result<std::string> Asset(const std::string& name) {
  return sdk::resources::ReadAsset({kEmbeddedFiles, kEmbeddedFileCount}, name);
}

}  // namespace plugin::resources
