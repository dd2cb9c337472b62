#include "base/json_reader.h"

#include <cctype>
#include <cstdio>

#include "base/display_width.h"

namespace base::json {
namespace {

// The parser quotes the bytes it last read; those come from the document and
// may be anything. Bytes that are not UTF-8 become U+FFFD and control
// characters <U+XXXX>, so that the text stays readable on a terminal.
std::string Printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t r = DecodeRune(text, i);
    if (r == 0xFFFD && text.compare(at, 3, "\xEF\xBF\xBD") != 0) {
      out += "\xEF\xBF\xBD";
    } else if (r < 0x20 || r == 0x7F || (r >= 0x80 && r < 0xA0)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(r));
      out += buf;
    } else {
      out.append(text.substr(at, i - at));
    }
  }
  return out;
}

std::string CleanMessage(const std::string& what) {
  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  std::string m = what;
  if (!m.empty() && m[0] == '[') {
    const auto end = m.find("] ");
    if (end != std::string::npos) m.erase(0, end + 2);
  }
  return "invalid JSON: " + Printable(m);
}

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<Value> Parse(std::string_view text, size_t max_depth) {
  // Only white space: the usual decoder text for an empty document.
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' ||
                                 text[first] == '\r')) {
    ++first;
  }
  if (first == text.size()) return MakeError("unexpected end of JSON input");

  // Reject excessive nesting before building anything.
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '\0') {
      // The parser takes a NUL byte for the end of the input and would
      // accept "1\0garbage" as 1.
      return Make<SyntaxError>("invalid JSON: unexpected NUL byte at offset " + std::to_string(i));
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        return Make<SyntaxError>("invalid JSON: nesting deeper than " + std::to_string(max_depth) + " levels");
      }
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return Make<SyntaxError>(CleanMessage(e.what()));
  }
}

const Value* FindMember(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  // Like the decoders the files and the service were written for, every
  // member whose key matches (exactly or ignoring letter case) is applied in
  // document order, so the last one wins.
  const Value* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == name || EqualFold(it.key(), name)) found = &it.value();
  }
  return found;
}

std::string TypeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "bool";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "array";
    case Value::value_t::object: return "object";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "number";
    default: return "value";
  }
}

}  // namespace base::json
