// Text codings the emulator speaks: percent-encoding of paths, queries and
// form bodies, and base64 in its standard and URL-safe alphabets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emulator {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Decodes %XX escapes; with plus_is_space (query and form values) a '+' is a
// blank. A malformed escape yields nullopt.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space);

// Escapes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view text);

// Splits "a=1&b=2" into decoded pairs, in order. A malformed escape yields nullopt.
std::optional<Pairs> ParseQuery(std::string_view query);

// The first value of a key, or nullopt when the key is absent.
std::optional<std::string> FirstValue(const Pairs& pairs, std::string_view key);

std::string Base64Encode(std::string_view bytes);     // standard alphabet, padded
std::string Base64UrlEncode(std::string_view bytes);  // URL-safe alphabet, unpadded
// Decodes either alphabet, with or without padding; nullopt on bad input.
std::optional<std::string> Base64Decode(std::string_view text);

// Case-insensitive ASCII comparison.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace emulator
