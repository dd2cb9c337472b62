/*
 * Builds JSON text by appending to a single string. The value methods call BeforeValue, which adds
 * the separator owed to the enclosing container, then append their token. Key does the same for a
 * member and sets after_key_, so the value that follows it adds no separator. The stack keeps an
 * entry count for each open container, which decides commas and line breaks. Callers must pair
 * every Begin with its End and write one value after each Key.
 */
#include "base/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/utf8.h"

namespace base::json {
namespace {

const char kHex[] = "0123456789abcdef";

// The ASCII bytes from the space up that are written as they are: all but
// the quote, the backslash and the characters escaped for HTML (<, >, &).
constexpr auto kPlain = [] {
  struct Table {
    bool set[256] = {};
    constexpr bool operator[](unsigned char c) const { return set[c]; }
  } t;
  // Bytes from 0x80 up stay false, which sends them to the UTF-8 decoding in AppendQuoted.
  for (int c = 0x20; c < 0x80; ++c) t.set[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  return t;
}();

void AppendU(std::string& out, unsigned cp) {
  out += "\\u";
  out += kHex[(cp >> 12) & 0xF];
  out += kHex[(cp >> 8) & 0xF];
  out += kHex[(cp >> 4) & 0xF];
  out += kHex[cp & 0xF];
}


}  // namespace

void AppendQuoted(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // The run of printable ASCII that needs no escape, copied in one piece.
    size_t run = i;
    while (run < s.size() && kPlain[static_cast<unsigned char>(s[run])]) ++run;
    if (run != i) {
      out.append(s.data() + i, run - i);
      i = run;
      // The run may have reached the end of the input, where s[i] below must not be read.
      if (i == s.size()) break;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '<':
        case '>':
        case '&': AppendU(out, c); break;
        default:
          if (c < 0x20) {
            AppendU(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = Utf8Sequence(s, i, cp);
    if (len == 0) {
      // Only one byte is consumed, so a broken sequence can give several replacement characters.
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (cp == 0x2028 || cp == 0x2029) {
      AppendU(out, static_cast<unsigned>(cp));
    } else {
      out.append(s.data() + i, len);
    }
    i += len;
  }
  out += '"';
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuoted(out, s);
  return out;
}

std::string FormatNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  const double a = std::fabs(v);
  // Zero is excluded because it lies below 1e-6 and would otherwise take the exponent form.
  const bool sci = a != 0 && (a < 1e-6 || a >= 1e21);
  auto res = std::to_chars(buf, buf + sizeof buf, v, sci ? std::chars_format::scientific : std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (sci) {
    // 1e-07 -> 1e-7, as the usual JSON encoders print small exponents.
    const size_t n = s.size();
    // Exponents have at least two digits here. In "1e-07" n is 5 and the zero at index 3 goes;
    // "1e-10" has no zero there and stays.
    if (n >= 4 && s[n - 4] == 'e' && s[n - 3] == '-' && s[n - 2] == '0') s.erase(n - 2, 1);
  }
  return s;
}

void Writer::NewLine(size_t depth) {
  out_ += '\n';
  for (size_t i = 0; i < depth; ++i) out_ += indent_;
}

// Only the first value after a key skips the separator, as Key has already counted the member. A
// value outside any container needs none.
void Writer::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& top = stack_.back();
  if (top.count++ > 0) out_ += ',';
  if (!indent_.empty()) NewLine(stack_.size());
}

Writer& Writer::BeginObject() {
  // Must run before the push, so that the new object counts as an entry of its parent and not of
  // itself.
  BeforeValue();
  out_ += '{';
  stack_.push_back({true, 0});
  return *this;
}

Writer& Writer::EndObject() {
  // Copied before the pop, which leaves the parent's depth as the indentation of the closing
  // bracket. The stack must not be empty. With no entries the result is "{}" even in the indented
  // layout.
  const Level top = stack_.back();
  stack_.pop_back();
  if (top.count > 0 && !indent_.empty()) NewLine(stack_.size());
  out_ += '}';
  return *this;
}

Writer& Writer::BeginArray() {
  BeforeValue();
  out_ += '[';
  stack_.push_back({false, 0});
  return *this;
}

Writer& Writer::EndArray() {
  const Level top = stack_.back();
  stack_.pop_back();
  if (top.count > 0 && !indent_.empty()) NewLine(stack_.size());
  out_ += ']';
  return *this;
}

Writer& Writer::Key(std::string_view key) {
  BeforeValue();
  AppendQuoted(out_, key);
  out_ += indent_.empty() ? ":" : ": ";
  after_key_ = true;
  return *this;
}

Writer& Writer::String(std::string_view v) {
  BeforeValue();
  AppendQuoted(out_, v);
  return *this;
}

Writer& Writer::Int(int64_t v) {
  BeforeValue();
  out_ += std::to_string(v);
  return *this;
}

Writer& Writer::Uint(uint64_t v) {
  BeforeValue();
  out_ += std::to_string(v);
  return *this;
}

Writer& Writer::Double(double v) {
  BeforeValue();
  out_ += FormatNumber(v);
  return *this;
}

Writer& Writer::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

// The text is inserted unchanged: it is neither checked nor indented again to fit the current
// depth.
Writer& Writer::Raw(std::string_view encoded) {
  BeforeValue();
  out_ += encoded;
  return *this;
}

}  // namespace base::json
