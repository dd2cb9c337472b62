// Base64 with the standard alphabet ("+", "/") and the URL-safe alphabet
// ("-", "_"), both with "=" padding. Decoding is strict: the input length
// must be a multiple of four, padding may only close the last group, and any
// character outside the alphabet fails. Callers that hold unpadded text
// restore the padding themselves.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace base::base64 {

std::string StdEncode(std::string_view data);
std::string URLEncode(std::string_view data);

Result<std::string> StdDecode(std::string_view text);
Result<std::string> URLDecode(std::string_view text);

}  // namespace base::base64
