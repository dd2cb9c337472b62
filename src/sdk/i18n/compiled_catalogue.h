// Catalogues read at build time. The build's catalogue compiler
// (tools/catalogue_compiler) reads every shipped catalogue with ReadCatalogue
// and writes what loading it would leave in a language's map: each id once,
// ascending, with its translation. The store then answers from that table
// in place, and starting the process reads no catalogue text at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/i18n/catalogue_reader.h"

namespace sdk::i18n {

// One compiled catalogue, as the generated source holds it. All texts lie
// one after another in text; entry i is entries[4i .. 4i+3]: the offset and
// size of its id, the offset and size of its translation. Entries are
// sorted by id in byte order, each id once.
struct CompiledCatalogue {
  const char* name;  // the resource name of the catalogue file
  const char* text;
  const std::uint32_t* entries;
  std::size_t count;

  // The translation of id ("" when the catalogue gives it none), nullopt
  // when the catalogue does not hold id.
  std::optional<std::string_view> Find(std::string_view id) const;
  std::string_view Id(std::size_t i) const { return {text + entries[4 * i], entries[4 * i + 1]}; }
  std::string_view Translation(std::size_t i) const {
    return {text + entries[4 * i + 2], entries[4 * i + 3]};
  }
};

// A generated table of compiled catalogues.
struct CompiledTable {
  const CompiledCatalogue* catalogues;
  std::size_t count;

  // The catalogue of the resource name (a backslash counting as "/"), or
  // null.
  const CompiledCatalogue* Find(std::string_view name) const;
};

// What loading entries (in file order) into an empty language leaves: each
// id once, in ascending byte order, with the last non-empty translation the
// entries give it, or "" when they give none.
CatalogueEntries Compile(CatalogueEntries entries);

}  // namespace sdk::i18n
