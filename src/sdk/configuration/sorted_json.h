// Reading and writing generic JSON values the way configuration files hold
// them: object keys in ascending byte order at every level, numbers written
// back as they were read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_reader.h"
#include "base/json_writer.h"

namespace sdk::configuration {

// The binary subtype that marks a number kept as the text it was written in.
inline constexpr std::uint64_t kNumberTextSubtype = 0x4E;

// Parses a document that is to be written back: like base::json::Parse
// (same checks, same errors), except that a number which is not a 64-bit
// integer (a larger integer, or one with a fraction or an exponent) keeps the
// exact text it was written in, held as a binary value of subtype
// kNumberTextSubtype. WriteSorted writes that text back unchanged, so an
// integer beyond 2^64 or a fraction with more digits than a double holds
// survives a rewrite.
base::Result<base::json::Value> ParseForRewrite(std::string_view bytes);

void WriteSorted(base::json::Writer& w, const base::json::Value& v);

// The value with two spaces of indentation per level and no trailing line break.
std::string MarshalIndentSorted(const base::json::Value& v);

}  // namespace sdk::configuration
