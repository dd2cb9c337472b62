// Decoding a record straight from the text of a document that
// base::json::Validate accepted, without building the document: the same
// rules as FieldDecoder (keys matched without regard to letter case, the
// member a DOM lookup would find when keys repeat, unknown keys ignored,
// null leaving a field as it is, the first mismatch in table order being the
// error, with the same texts), so that a file reads to the same record and
// the same error either way.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"

namespace sdk::core_config {

class InPlaceDecoder {
 public:
  // text is a document Validate accepted (outer its containers, when
  // recorded); an object opens at text[pos]; record names it in error texts.
  InPlaceDecoder(std::string_view text, size_t pos, const base::json::raw::OuterSpans* outer, std::string record);

  InPlaceDecoder& String(std::string_view key, std::string& field);
  InPlaceDecoder& Bool(std::string_view key, bool& field);
  InPlaceDecoder& Int(std::string_view key, int64_t& field);
  InPlaceDecoder& Uint(std::string_view key, uint64_t& field);
  InPlaceDecoder& Duration(std::string_view key, std::chrono::nanoseconds& field);
  InPlaceDecoder& Object(std::string_view key, const std::function<void(InPlaceDecoder&)>& decode);

  template <class R>
  InPlaceDecoder& List(std::string_view key, std::optional<std::vector<R>>& field,
                       const std::function<void(InPlaceDecoder&, R&)>& decode) {
    const size_t at = Lookup(key);
    if (at == kAbsent) return *this;
    const char c = text_[at];
    if (c == 'n') {
      field.reset();
      return *this;
    }
    if (c != '[') {
      Mismatch(key, c, "array");
      return *this;
    }
    std::vector<R> out;
    for (size_t pos = base::json::raw::SkipSpace(text_, at + 1); pos < text_.size() && text_[pos] != ']';) {
      R item{};
      const char e = text_[pos];
      if (e == '{') {
        InPlaceDecoder nested(text_, pos, outer_, record_ + "." + std::string(key), first_);
        decode(nested, item);
      } else if (e != 'n') {
        Mismatch(key, e, "object");
      }
      out.push_back(std::move(item));
      pos = base::json::raw::SkipSpace(text_, base::json::raw::SkipValue(text_, pos, outer_));
      if (pos < text_.size() && text_[pos] == ',') pos = base::json::raw::SkipSpace(text_, pos + 1);
    }
    field = std::move(out);
    return *this;
  }

  base::ErrorPtr Error() const { return *first_; }

 private:
  static constexpr size_t kAbsent = static_cast<size_t>(-1);

  struct Member {
    std::string_view key;  // unescaped
    size_t value;          // where its value starts
  };

  InPlaceDecoder(std::string_view text, size_t pos, const base::json::raw::OuterSpans* outer, std::string record,
                 std::shared_ptr<base::ErrorPtr> first);
  void Collect(size_t pos);
  // Where the value of key starts, or kAbsent when no member matches or the
  // value is null.
  size_t Find(std::string_view key) const;
  // The same, null values included.
  size_t Lookup(std::string_view key) const;
  void Mismatch(std::string_view key, char first_byte, std::string_view want);

  std::string_view text_;
  const base::json::raw::OuterSpans* outer_;
  std::string record_;
  std::shared_ptr<base::ErrorPtr> first_;
  std::vector<Member> members_;
  std::deque<std::string> escaped_keys_;
};

// The name of the JSON type of the value whose first byte is c.
std::string_view RawTypeName(char c);

}  // namespace sdk::core_config
