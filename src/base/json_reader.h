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

// Whether text is one JSON document that Parse accepts (nesting no deeper
// than max_depth), checked without building it. The check is strict and
// conservative: a false answer only means that Parse must give the verdict
// (a leading byte order mark, a number with an exponent or of more than 300
// characters, and invalid documents all answer false).
bool Validate(std::string_view text, size_t max_depth = kMaxDepth);

// Reading the text of a document that Validate accepted, in place. Every
// position given must be at a value (white space before it allowed) of
// such a document; the results for other text are unspecified (but stay
// within the text).
namespace raw {

// JSON's white space: blank, tab, line feed, carriage return.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The position of the first byte at or after pos that is not white space.
size_t SkipSpace(std::string_view text, size_t pos);
// The position just past the value that starts at text[pos].
size_t SkipValue(std::string_view text, size_t pos);
// Sets out to the text of a string literal (quotes included) with its
// escapes undone.
void Unescape(std::string_view literal, std::string& out);

}  // namespace raw

// The name of a JSON value's type, for decode error texts ("string", "number", ...).
std::string TypeName(const Value& v);

}  // namespace base::json
