// Language tags of the catalogue store: a locale in lower case with "-"
// between its parts ("fr_FR" gives "fr-fr", "zh_Hans" gives "zh-hans").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sdk::i18n::language {

// "fr_FR" -> "fr-fr": every "_" becomes "-", then lower case.
std::string NormalizeTag(std::string_view tag);

// Whether the store has plural rules for the tag's language (its part
// before the first "-"); tags of other languages are not taken.
bool HasRules(std::string_view tag);

// The language tags named by a source text: one tag, or several separated
// by "," or ";", each trimmed and normalised; tags of languages without
// rules (and empty ones) are dropped.
std::vector<std::string> Parse(std::string_view src);

// The language of a catalogue file, from the locale part of its base name
// ("dir/fr_FR.all.json" gives "fr-fr"); empty when that names no language
// with rules.
std::string FromFileName(std::string_view path);

// The shorter prefixes of a tag at "-" boundaries, shortest first
// ("zh-hans-cn" gives "zh", "zh-hans").
std::vector<std::string> Parents(std::string_view tag);

}  // namespace sdk::i18n::language
