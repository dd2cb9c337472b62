// The name a mistyped one was most likely meant to be, for "did you mean"
// hints after an unknown command or flag.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::cli {

// Edit distance in bytes: insertions, deletions, substitutions and swaps of
// two neighbours, each counting one (no character is edited twice).
size_t EditDistance(std::string_view a, std::string_view b);

// The first of names nearest to given, when one is close:
// - within an edit distance of 2, and the distance under half the longer
//   of the two (so that "xy" is not taken for "gw");
// - or else one that given begins, when given has 3 or more characters.
// Closer names win; among equally close ones, the first in the list.
// Nothing when no name is close, or when given is one of the names.
std::optional<std::string> NearestName(std::string_view given, const std::vector<std::string>& names);

}  // namespace base::cli
