// Letter-case comparison of repository names: simple Unicode case mapping
// for the Latin, Greek, Cyrillic, Armenian and full-width Latin letters,
// which covers the names people give repositories. Bytes that are not valid
// UTF-8 compare as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace sdk::core_config {

// Equal under case folding (for example "CF-Community" and "cf-community").
bool EqualFold(std::string_view a, std::string_view b);

// The text with every letter mapped to lower case.
std::string ToLower(std::string_view s);

}  // namespace sdk::core_config
