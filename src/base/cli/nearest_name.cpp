/*
 * Finds the closest known name by giving each candidate a rank, lower being better, and keeping
 * the best. EditDistance supplies the rank of a typo; a name that merely continues the given text
 * ranks behind every typo.
 */
#include "base/cli/nearest_name.h"

#include <algorithm>
#include <limits>

namespace base::cli {

size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table: two back, for the transposition.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  // Building the first j bytes of b from nothing takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // Rotates the rows, so the finished one is in previous, where the return reads it even when a
    // is empty.
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}

std::optional<std::string> NearestName(std::string_view given, const std::vector<std::string>& names) {
  constexpr size_t kMaxDistance = 2;
  constexpr size_t kPrefixRank = kMaxDistance + 1;  // a prefix counts after every close typo
  constexpr size_t kMinPrefix = 3;
  size_t best_rank = std::numeric_limits<size_t>::max();
  const std::string* best = nullptr;
  for (const auto& name : names) {
    if (name == given) return std::nullopt;
    size_t rank = std::numeric_limits<size_t>::max();
    const size_t distance = EditDistance(given, name);
    // "lst" against "list" has distance 1, and 2 < 4 accepts it.
    if (distance <= kMaxDistance && distance * 2 < std::max(given.size(), name.size())) {
      rank = distance;
    } else if (given.size() >= kMinPrefix && name.size() > given.size() && name.compare(0, given.size(), given) == 0) {
      rank = kPrefixRank;
    }
    // The strict comparison keeps the earlier name on a tie.
    if (rank < best_rank) {
      best_rank = rank;
      best = &name;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace base::cli
