// Reading a catalogue file: a JSON array of {"id": text, "translation": text}
// objects, through the JSON parser (nlohmann), which decides what is valid and
// words the errors. The build's catalogue compiler reads the shipped
// catalogues with it; at run time it reads only a catalogue the build did not
// compile.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace sdk::i18n {

// (id, translation) in file order; a null or absent translation reads as "".
using CatalogueEntries = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] base::Result<CatalogueEntries> ReadCatalogue(std::string_view bytes);

}  // namespace sdk::i18n
