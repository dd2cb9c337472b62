// Masking of credentials and secrets in trace text.
#pragma once

#include <string>
#include <string_view>

namespace sdk::trace {

inline constexpr std::string_view privateDataPlaceholder = "[PRIVATE DATA HIDDEN]";

// Replaces, in this order:
// - the rest of every line starting "Authorization: " or "X-Auth…: " (exact letter case);
// - the value of every key=value whose key ends in password, token, apikey
//   or passcode (any case), up to the next "&" or the end of the text;
// - the quoted value of every JSON member whose name contains password,
//   token or apikey with no underscore after the word.
std::string Sanitize(std::string_view input);

}  // namespace sdk::trace
