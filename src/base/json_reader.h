// Decoding of JSON from outside (service responses, configuration files,
// catalogues): from a pointer and a length, with a bound on nesting depth so
// that hostile input cannot exhaust the stack, and with error texts a user
// can read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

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

// The error of a document nested deeper than the bound: valid JSON, perhaps,
// but refused; unlike a syntax error, it does not show the document damaged.
class TooDeepError : public SyntaxError {
 public:
  using SyntaxError::SyntaxError;
};

// What Parse makes of a number beyond the range of a double (1e400).
enum class OutOfRange {
  kRefuse,    // the document is refused ("invalid JSON: number out of range at offset N")
  kInfinity,  // the number is read as an infinity of its sign; the document stands
};

// Parses one JSON document. Empty input gives "unexpected end of JSON input".
// No error text quotes the document's bytes.
Result<Value> Parse(std::string_view text, size_t max_depth = kMaxDepth,
                    OutOfRange numbers = OutOfRange::kRefuse);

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

namespace raw {

// Where the outer containers of a validated document end: the document
// itself and the objects and arrays that are its members or elements. A walk
// over the document's members then steps over a long list without reading
// it again.
class OuterSpans {
 public:
  // Where the container that opens at begin ends (just past its closing
  // bracket); null when it is not one of the recorded containers.
  const char* EndOf(const char* begin) const;

  // For the validating pass: a container opens (slot for Close), or closes.
  size_t Open(const char* begin);
  void Close(size_t slot, const char* end) { spans_[slot].end = end; }

 private:
  struct Span {
    const char* begin;
    const char* end;
  };
  std::vector<Span> spans_;  // in the order the containers open
};

}  // namespace raw

// Validate, also recording the document's outer containers.
bool Validate(std::string_view text, raw::OuterSpans& outer);

namespace raw {

// One value of a document that a Tape indexed: the document itself, a member
// of an object or an element of an array.
struct Node {
  std::string_view key;      // a member's key as written between its quotes; empty for an element
  std::string_view value;    // the value's text as written, white space around it left out
  uint32_t first = 0;        // an object's members or an array's elements: where they stand
  uint32_t count = 0;        // in the tape (Tape::Children), and how many there are
  bool key_escaped = false;  // the key holds an escape (its written form is not its text)
  bool escaped = false;      // a string value holds an escape
};

// A document checked and indexed in one pass over its text: Build accepts
// exactly what Validate accepts and records the members of every object and
// the elements of every array, each container's side by side, so that a
// decode reads the document's values without scanning its text again. A
// tape is reused from document to document (its tables keep their room).
class Tape {
 public:
  // The most values a tape indexes (a page of a hundred records takes a few
  // thousand); Build refuses a document of more.
  static constexpr size_t kMaxNodes = size_t{1} << 16;
  // False when Validate(text, max_depth) is false, when the text is too
  // long to index (4 GiB or more), or when it holds more than kMaxNodes
  // values (a decode then takes the two-pass way, which keeps no table of
  // them); the tape then holds nothing of use.
  bool Build(std::string_view text, size_t max_depth = kMaxDepth);

  // The document's value (after a successful Build).
  const Node& Root() const { return root_; }
  // The first of the container's count members or elements.
  const Node* Children(const Node& container) const { return nodes_.data() + container.first; }
  // Gives the tables' room back when a large document made them grow.
  void Trim();

 private:
  std::vector<Node> nodes_;  // every container's children, side by side, in the order the containers close
  std::vector<Node> stage_;  // the children of the containers still open
  Node root_;
};

}  // namespace raw

// Reading the text of a document that Validate accepted, in place. Every
// position given must be at a value (white space before it allowed) of
// such a document; the results for other text are unspecified (but stay
// within the text).
namespace raw {

// JSON's white space: blank, tab, line feed, carriage return.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The position of the first byte at or after pos that is not white space.
size_t SkipSpace(std::string_view text, size_t pos);
// The position just past the value that starts at text[pos]; outer, when
// given, holds the document's outer containers (Validate).
size_t SkipValue(std::string_view text, size_t pos, const OuterSpans* outer = nullptr);
// Sets out to the text of a string literal (quotes included) with its
// escapes undone.
void Unescape(std::string_view literal, std::string& out);

}  // namespace raw

// The name of a JSON value's type, for decode error texts ("string", "number", ...).
std::string TypeName(const Value& v);

}  // namespace base::json
