// Reading a catalogue file: a JSON array of {"id": text, "translation": text}
// objects. This runs while the process starts, so the common case (a
// well-formed catalogue in the shipped layout) takes a direct scan; anything
// the scan does not recognise is read by the general JSON parser, which
// decides what is valid and words the errors.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace sdk::i18n {

// (id, translation) in file order; a null or absent translation reads as "".
using CatalogueEntries = std::vector<std::pair<std::string, std::string>>;

base::Result<CatalogueEntries> ReadCatalogue(std::string_view bytes);

// The two readers behind ReadCatalogue, for tests that hold them to the
// same results. The scan gives false when it does not recognise the input.
bool ScanCatalogue(std::string_view bytes, CatalogueEntries& out);
base::Result<CatalogueEntries> ParseCatalogue(std::string_view bytes);

}  // namespace sdk::i18n
