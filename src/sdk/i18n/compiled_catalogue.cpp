/*
 * Searches compiled catalogues and prepares the entries they are made from. Compile takes its
 * order from std::map, and the binary search over a catalogue depends on that same order; a table
 * of catalogues is scanned by name instead.
 */
#include "sdk/i18n/compiled_catalogue.h"

#include <iterator>
#include <map>

namespace sdk::i18n {

// Halves the range [lo, hi) until it is empty. Ids that are unsorted would be missed.
std::optional<std::string_view> CompiledCatalogue::Find(std::string_view id) const {
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int order = Id(mid).compare(id);
    if (order == 0) return Translation(mid);
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return std::nullopt;
}

const CompiledCatalogue* CompiledTable::Find(std::string_view name) const {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view candidate = catalogues[i].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      // Only the requested name has its backslashes converted, so names in the table must use "/".
      same = candidate[k] == (name[k] == '\\' ? '/' : name[k]);
    }
    if (same) return &catalogues[i];
  }
  return nullptr;
}

CatalogueEntries Compile(CatalogueEntries entries) {
  std::map<std::string, std::string> merged;
  for (auto& [id, translation] : entries) {
    auto [it, inserted] = merged.try_emplace(std::move(id), std::move(translation));
    // try_emplace leaves its arguments untouched when the id exists, so translation still holds
    // its text here.
    if (!inserted && !translation.empty()) it->second = std::move(translation);
  }
  return CatalogueEntries(std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

}  // namespace sdk::i18n
