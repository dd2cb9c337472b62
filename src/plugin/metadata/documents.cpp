/*
 * Finds a locale's build-time document by binary search, which relies on the list's ascending byte
 * order.
 */
#include "plugin/metadata/documents.h"

#include <algorithm>

namespace plugin::metadata {

std::optional<std::string_view> FindPrecomputedDocument(std::string_view locale) {
  const std::span<const PrecomputedDocument> all = PrecomputedDocuments();
  const auto it =
      std::lower_bound(all.begin(), all.end(), locale,
                       [](const PrecomputedDocument& d, std::string_view l) { return d.locale < l; });
  // lower_bound may stop at a later locale: "zh" could land on "zh_Hans", hence the equality
  // check.
  if (it == all.end() || it->locale != locale) return std::nullopt;
  return it->document;
}

}  // namespace plugin::metadata
