/*
 * Decodes fields straight from JSON text without building a document tree. On construction,
 * Collect walks one object and notes each member's key and the offset of its value; the typed
 * calls then find their key through Lookup and Find and read the text at that offset. The text
 * must already have passed validation, since syntax is not checked again here, and it must outlive
 * the decoder because the keys are views into it. Nested decoders share one error slot with their
 * parent, so the first mismatch is kept.
 */
#include "sdk/configuration/core_config/in_place_decoder.h"

#include <limits>

#include "base/ascii.h"

namespace sdk::core_config {
namespace {

namespace raw = base::json::raw;

// A number the way the DOM holds it: a whole number that fits uint64 (from
// 0) or int64 (below 0), else a double.
struct Number {
  // The default kind also stands for "no usable whole number"; u counts only with kUnsigned and i
  // only with kInteger.
  enum Kind { kUnsigned, kInteger, kFloat } kind = kFloat;
  uint64_t u = 0;
  int64_t i = 0;
};

Number ReadNumber(std::string_view text, size_t pos) {
  Number n;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  uint64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const auto digit = static_cast<uint64_t>(text[pos] - '0');
    // Tested before multiplying, so magnitude cannot wrap. With 1844674407370955161 read so far, a
    // next digit of 5 still fits (18446744073709551615), while 6 lowers the limit to
    // 1844674407370955160 and is refused.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return n;  // beyond uint64
    magnitude = magnitude * 10 + digit;
  }
  // A fraction (Validate refuses exponents) makes it a double.
  if (pos < text.size() && text[pos] == '.') return n;
  if (!negative) {
    n.kind = Number::kUnsigned;
    n.u = magnitude;
    return n;
  }
  constexpr uint64_t kMinMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  if (magnitude > kMinMagnitude) return n;
  n.kind = Number::kInteger;
  // The magnitude 9223372036854775808 has no positive int64 form to negate, so the minimum is
  // returned directly.
  n.i = magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  return n;
}

}  // namespace

// In valid JSON the first byte alone settles a value's type; digits and the minus sign reach the
// default.
std::string_view RawTypeName(char c) {
  switch (c) {
    case 'n': return "null";
    case 't':
    case 'f': return "bool";
    case '"': return "string";
    case '[': return "array";
    case '{': return "object";
    default: return "number";
  }
}

InPlaceDecoder::InPlaceDecoder(std::string_view text, size_t pos, const raw::OuterSpans* outer, std::string record)
    : InPlaceDecoder(text, pos, outer, std::move(record), std::make_shared<base::ErrorPtr>()) {}

InPlaceDecoder::InPlaceDecoder(std::string_view text, size_t pos, const raw::OuterSpans* outer, std::string record,
                               std::shared_ptr<base::ErrorPtr> first)
    : text_(text), outer_(outer), record_(std::move(record)), first_(std::move(first)) {
  Collect(pos);
}

// Expects pos on the opening brace. The loop stops at the closing brace, so an empty object leaves
// no members.
void InPlaceDecoder::Collect(size_t pos) {
  pos = raw::SkipSpace(text_, pos + 1);  // past the opening brace
  while (pos < text_.size() && text_[pos] == '"') {
    const size_t key_end = raw::SkipValue(text_, pos);
    // key_end lies just past the closing quote: for "ab" at 10 it is 14, giving two characters
    // from 11.
    std::string_view key = text_.substr(pos + 1, key_end - pos - 2);
    if (key.find('\\') != std::string_view::npos) {
      // An unescaped key needs storage of its own. members_ keeps a view of it, so strings already
      // stored must not move when another is added.
      raw::Unescape(text_.substr(pos, key_end - pos), escaped_keys_.emplace_back());
      key = escaped_keys_.back();
    }
    pos = raw::SkipSpace(text_, key_end);
    pos = raw::SkipSpace(text_, pos + 1);  // past the colon
    members_.push_back({key, pos});
    pos = raw::SkipSpace(text_, raw::SkipValue(text_, pos, outer_));
    if (pos < text_.size() && text_[pos] == ',') pos = raw::SkipSpace(text_, pos + 1);
  }
}

// Example: for {"Target":"a","target":"b","Target":"c"}, looking up "Target" makes the first
// member head, puts "target" in later, then updates head to "c". The result is "b", because
// "target" is the last distinct spelling to appear first.
size_t InPlaceDecoder::Lookup(std::string_view key) const {
  // A DOM object holds one member per distinct key, where the key first
  // occurs, with the value of its last occurrence; the lookup takes the last
  // of those whose key matches.
  Member head{};
  bool found = false;
  std::vector<Member> later;  // further spellings, rare
  for (const Member& m : members_) {
    if (m.key != key && !base::AsciiEqualFold(m.key, key)) continue;
    if (!found) {
      head = m;
      found = true;
      continue;
    }
    if (m.key == head.key) {
      head.value = m.value;
      continue;
    }
    bool again = false;
    for (Member& d : later) {
      if (d.key == m.key) {
        // Only the value changes; the entry keeps its place, because the order of first appearance
        // decides which spelling wins.
        d.value = m.value;
        again = true;
      }
    }
    if (!again) later.push_back(m);
  }
  if (!found) return kAbsent;
  return later.empty() ? head.value : later.back().value;
}

size_t InPlaceDecoder::Find(std::string_view key) const {
  const size_t at = Lookup(key);
  // In valid JSON only null starts with 'n', so a null value is reported as absent and the field
  // stays untouched.
  return (at == kAbsent || text_[at] == 'n') ? kAbsent : at;
}

void InPlaceDecoder::Mismatch(std::string_view key, char first_byte, std::string_view want) {
  if (*first_) return;
  *first_ = base::MakeError("json: cannot unmarshal " + std::string(RawTypeName(first_byte)) + " into field " +
                            record_ + "." + std::string(key) + " of type " + std::string(want));
}

InPlaceDecoder& InPlaceDecoder::String(std::string_view key, std::string& field) {
  if (const size_t at = Find(key); at != kAbsent) {
    if (text_[at] == '"') {
      // The slice includes both quotes, as SkipValue returns the offset after the closing one.
      raw::Unescape(text_.substr(at, raw::SkipValue(text_, at) - at), field);
    } else {
      Mismatch(key, text_[at], "string");
    }
  }
  return *this;
}

InPlaceDecoder& InPlaceDecoder::Bool(std::string_view key, bool& field) {
  if (const size_t at = Find(key); at != kAbsent) {
    if (text_[at] == 't' || text_[at] == 'f') {
      field = text_[at] == 't';
    } else {
      Mismatch(key, text_[at], "bool");
    }
  }
  return *this;
}

InPlaceDecoder& InPlaceDecoder::Int(std::string_view key, int64_t& field) {
  if (const size_t at = Find(key); at != kAbsent) {
    const char c = text_[at];
    const bool number = c == '-' || (c >= '0' && c <= '9');
    // A value that is not a number gets the default kFloat, which fails both tests below and ends
    // in Mismatch, as does 1.0 because of its fraction.
    const Number n = number ? ReadNumber(text_, at) : Number{};
    if (n.kind == Number::kInteger) {
      field = n.i;
    } else if (n.kind == Number::kUnsigned && n.u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      field = static_cast<int64_t>(n.u);
    } else {
      Mismatch(key, c, "int");
    }
  }
  return *this;
}

InPlaceDecoder& InPlaceDecoder::Uint(std::string_view key, uint64_t& field) {
  if (const size_t at = Find(key); at != kAbsent) {
    const char c = text_[at];
    const bool number = c == '-' || (c >= '0' && c <= '9');
    const Number n = number ? ReadNumber(text_, at) : Number{};
    if (n.kind == Number::kUnsigned) {
      field = n.u;
    } else if (n.kind == Number::kInteger && n.i >= 0) {
      // Only "-0" gets here: ReadNumber gives kInteger to text with a minus sign, and zero is the
      // one such value not below 0.
      field = static_cast<uint64_t>(n.i);
    } else {
      Mismatch(key, c, "uint");
    }
  }
  return *this;
}

InPlaceDecoder& InPlaceDecoder::Duration(std::string_view key, std::chrono::nanoseconds& field) {
  // Int leaves n alone when it cannot assign, so the old duration survives the round trip.
  int64_t n = field.count();
  Int(key, n);
  field = std::chrono::nanoseconds(n);
  return *this;
}

InPlaceDecoder& InPlaceDecoder::Object(std::string_view key, const std::function<void(InPlaceDecoder&)>& decode) {
  if (const size_t at = Find(key); at != kAbsent) {
    if (text_[at] == '{') {
      // The nested decoder collects its own members from this brace. When the key is absent or
      // null, decode is not called and the nested record keeps its values.
      InPlaceDecoder nested(text_, at, outer_, record_ + "." + std::string(key), first_);
      decode(nested);
    } else {
      Mismatch(key, text_[at], "object");
    }
  }
  return *this;
}

}  // namespace sdk::core_config
