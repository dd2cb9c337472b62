// Decoding of JSON from outside (service responses, configuration files,
// catalogues): from a pointer and a length, with a bound on nesting depth so
// that hostile input cannot exhaust the stack, and with error texts a user
// can read.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.h"

namespace base::json {

using Value = nlohmann::ordered_json;

inline constexpr size_t kMaxDepth = 128;

// The error of a document that is not valid JSON (or too deep).
class SyntaxError : public Error {
 public:
  explicit SyntaxError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override { return text_; }

 private:
  std::string text_;
};

// Parses one JSON document. Empty input gives "unexpected end of JSON input".
Result<Value> Parse(std::string_view text, size_t max_depth = kMaxDepth);

// Case-insensitive member lookup (ASCII letter case), as the host's and the
// service's decoders match keys to fields: the last member in document order
// whose key equals the name, exactly or ignoring letter case.
const Value* FindMember(const Value& object, std::string_view name);

// The name of a JSON value's type, for decode error texts ("string", "number", ...).
std::string TypeName(const Value& v);

}  // namespace base::json
