// A streaming JSON writer with the encoding rules our outputs share:
// members in the order they are written, compact or indented layout, the
// characters <, > and & escaped as \u003c, \u003e and \u0026, U+2028 and
// U+2029 escaped, invalid UTF-8 replaced by U+FFFD.
//
// Layout with an indent unit (for example two or four blanks): one member or
// element per line, a blank after each colon, empty containers as {} and [].
// Compact layout: no blank or line break between tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::json {

// Appends s as a quoted JSON string to out.
void AppendQuoted(std::string& out, std::string_view s);
std::string Quote(std::string_view s);

// Shortest decimal form of a double, as the service's and the host's JSON
// writers print numbers: no exponent between 1e-6 and 1e21, "1e+21" style
// beyond. Non-finite values are not JSON; they are written as null.
std::string FormatNumber(double v);

class Writer {
 public:
  // indent empty: compact layout; otherwise the text of one indentation level.
  explicit Writer(std::string indent = "") : indent_(std::move(indent)) {}

  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view key);

  Writer& String(std::string_view v);
  Writer& Int(int64_t v);
  Writer& Uint(uint64_t v);
  Writer& Double(double v);
  Writer& Bool(bool v);
  Writer& Null();
  // An already encoded JSON value (for example from another writer).
  Writer& Raw(std::string_view encoded);

  const std::string& str() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue();
  void NewLine(size_t depth);

  struct Level {
    bool object;
    size_t count;
  };
  std::string indent_;
  std::string out_;
  std::vector<Level> stack_;
  bool after_key_ = false;
};

}  // namespace base::json
