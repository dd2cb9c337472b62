#include "models/decoder.h"

#include "base/ascii.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace models {
namespace {

using Value = base::json::Value;
using T = Value::value_t;

std::optional<int64_t> AsInt64(const Value& v) {
  if (v.type() == T::number_integer) return v.get<int64_t>();
  if (v.type() == T::number_unsigned) {
    const auto u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
  }
  return std::nullopt;
}

// A whole number in the 64-bit range written without fraction or exponent,
// as the parser reads it into an integer.
std::optional<int64_t> RawInt64(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) {
    if (v > kMax + 1) return std::nullopt;
    return v == kMax + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
  }
  if (v > kMax) return std::nullopt;
  return static_cast<int64_t>(v);
}

}  // namespace

namespace {

// The position just past the closing quote of the key that opens at
// object[pos], or npos when the key holds an escape (its written form is
// not its text). Keys are short: a byte at a time costs less here than a
// search for the quote and then for a backslash.
size_t KeyEnd(std::string_view object, size_t pos) {
  for (size_t i = pos + 1; i < object.size(); ++i) {
    if (object[i] == '"') return i + 1;
    if (object[i] == '\\') return std::string_view::npos;
  }
  return object.size();
}

// SkipSpace, without a call where no white space stands (as in the
// service's compact answers).
size_t Space(std::string_view object, size_t pos) {
  return pos < object.size() && base::json::raw::IsSpace(object[pos]) ? base::json::raw::SkipSpace(object, pos) : pos;
}

}  // namespace

bool RawObject::Index(std::string_view object, const base::json::raw::OuterSpans* outer) {
  count_ = 0;
  length_ = 0;
  cursor_ = 0;
  unique_ = true;
  more_.clear();
  using base::json::raw::SkipValue;
  size_t pos = Space(object, 1);
  while (pos < object.size() && object[pos] == '"') {
    const size_t key_end = KeyEnd(object, pos);
    if (key_end == std::string_view::npos) return false;
    const std::string_view key = object.substr(pos + 1, key_end - pos - 2);
    pos = Space(object, key_end) + 1;  // past the colon
    pos = Space(object, pos);
    const size_t value_end = SkipValue(object, pos, outer);
    const Member m{key, object.substr(pos, value_end - pos)};
    // Whether an earlier key matches this one: then a lookup must see every
    // member to refuse the name, else the first match is the only one. Past
    // the inline members the question is not asked (an object of many keys
    // would make it quadratic) and every lookup sees every member.
    if (count_ >= kInline) unique_ = false;
    for (size_t k = 0; unique_ && k < count_; ++k) {
      const std::string_view other = At(k).key;
      if (other.size() == key.size() && base::AsciiEqualFold(other, key)) unique_ = false;
    }
    if (count_ < kInline) {
      inline_[count_] = m;
    } else {
      more_.push_back(m);
    }
    ++count_;
    pos = Space(object, value_end);
    if (pos < object.size() && object[pos] == ',') pos = Space(object, pos + 1);
  }
  length_ = std::min(pos + 1, object.size());  // past the closing brace
  return true;
}

bool RawObject::Find(std::string_view name, std::string_view& value) const {
  value = {};
  const auto matches = [&name](const Member& m) {
    return m.key.size() == name.size() && (m.key == name || base::AsciiEqualFold(m.key, name));
  };
  if (unique_) {
    // Fields are mostly asked for in the order the members are written: the
    // search starts after the member found last and goes round once.
    for (size_t n = 0, k = cursor_; n < count_; ++n, k = k + 1 == count_ ? 0 : k + 1) {
      if (!matches(At(k))) continue;
      value = At(k).value;
      cursor_ = k + 1 == count_ ? 0 : k + 1;
      return true;
    }
    return true;
  }
  bool found = false;
  for (size_t k = 0; k < count_; ++k) {
    const Member& m = At(k);
    if (!matches(m)) continue;
    if (found) return false;
    found = true;
    value = m.value;
  }
  return true;
}

bool TapeObject::Index(const base::json::raw::Tape& tape, const Node& object) {
  tape_ = &tape;
  members_ = tape.Children(object);
  count_ = object.count;
  cursor_ = 0;
  // As RawObject::Index: whether two keys match each other, asked of the
  // objects of up to 16 members only.
  unique_ = count_ <= 16;
  for (size_t k = 0; k < count_; ++k) {
    const std::string_view key = members_[k].key;
    if (members_[k].key_escaped) return false;
    for (size_t j = 0; unique_ && j < k; ++j) {
      const std::string_view other = members_[j].key;
      if (other.size() == key.size() && base::AsciiEqualFold(other, key)) unique_ = false;
    }
  }
  return true;
}

bool TapeObject::Find(std::string_view name, const Node*& member) const {
  member = nullptr;
  const auto matches = [&name](const Node& m) {
    return m.key.size() == name.size() && (m.key == name || base::AsciiEqualFold(m.key, name));
  };
  if (unique_) {
    // Fields are mostly asked for in the order the members are written: the
    // search starts after the member found last and goes round once.
    for (size_t n = 0, k = cursor_; n < count_; ++n, k = k + 1 == count_ ? 0 : k + 1) {
      if (!matches(members_[k])) continue;
      member = &members_[k];
      cursor_ = k + 1 == count_ ? 0 : k + 1;
      return true;
    }
    return true;
  }
  for (size_t k = 0; k < count_; ++k) {
    if (!matches(members_[k])) continue;
    if (member != nullptr) return false;
    member = &members_[k];
  }
  return true;
}

namespace {

thread_local base::json::raw::Tape t_tape;
thread_local bool t_tape_leased = false;

}  // namespace

TapeLease::TapeLease() {
  if (t_tape_leased) {
    own_ = std::make_unique<base::json::raw::Tape>();
    tape_ = own_.get();
  } else {
    t_tape_leased = true;
    tape_ = &t_tape;
  }
}

TapeLease::~TapeLease() {
  if (own_) return;
  tape_->Trim();
  t_tape_leased = false;
}

const base::ErrorPtr& ObjectReader::GiveUp() {
  static const base::ErrorPtr kGiveUp = base::Make<DecodeError>("json: the document needs a full decode");
  return kGiveUp;
}

std::string_view ObjectReader::FindRaw(std::string_view key) {
  if (err_) return {};
  std::string_view value;
  if (!raw_->Find(key, value)) {
    Fail(GiveUp());
    return {};
  }
  return value == "null" ? std::string_view() : value;
}

const TapeObject::Node* ObjectReader::FindNode(std::string_view key) {
  if (err_) return nullptr;
  const TapeObject::Node* node = nullptr;
  if (!tape_->Find(key, node)) {
    Fail(GiveUp());
    return nullptr;
  }
  // A value of a valid document that starts with n is null.
  return node == nullptr || node->value.front() == 'n' ? nullptr : node;
}

std::optional<ObjectReader::InPlaceValue> ObjectReader::FindInPlace(std::string_view key) {
  if (tape_ != nullptr) {
    const TapeObject::Node* node = FindNode(key);
    if (node == nullptr) return std::nullopt;
    return InPlaceValue{node->value, node->escaped};
  }
  const std::string_view text = FindRaw(key);
  if (text.empty()) return std::nullopt;
  return InPlaceValue{text, text.find('\\') != std::string_view::npos};
}

base::ErrorPtr TypeMismatch(const Value& v, std::string_view path, std::string_view want) {
  std::string got = base::json::TypeName(v);
  // A number that is not a whole 64-bit integer, read into an integer field;
  // one beyond the range of a double is not shown (it is no number the
  // decoder could print, and the document's text stays out of the message).
  if (v.is_number() && want == "int64") {
    got = std::isfinite(v.get<double>()) ? "number " + v.dump() : "number out of range";
  }
  return base::Make<DecodeError>("json: cannot decode " + got + " into field " + std::string(path) +
                                 " of type " + std::string(want));
}

const Value* ObjectReader::Find(std::string_view key) const {
  if (err_) return nullptr;
  const Value* v = base::json::FindMember(*object_, key);
  return (v == nullptr || v->is_null()) ? nullptr : v;
}

namespace {

// The text of a string value as written, which holds an escape or not;
// false when the value is not a string.
bool InPlaceText(std::string_view value, bool escaped, std::string& out) {
  if (value.front() != '"') return false;
  if (escaped) {
    base::json::raw::Unescape(value, out);
    return true;
  }
  const std::string_view written = value.substr(1, value.size() - 2);
  // A fresh text moved in costs less than assigning into the old one (the
  // fields a decode fills start empty).
  if (out.empty()) {
    out = std::string(written);
  } else {
    out.assign(written);
  }
  return true;
}

// A date-time from a value's text as it stands in the document; false when
// the value is not a string or not a date-time. A text without escapes is
// read where it stands.
bool TimeText(std::string_view value, bool escaped, DateTime& field) {
  if (value.front() != '"') return false;
  std::string unescaped;
  std::string_view written = value.substr(1, value.size() >= 2 ? value.size() - 2 : 0);
  if (escaped) {
    base::json::raw::Unescape(value, unescaped);
    written = unescaped;
  }
  auto t = DateTime::Parse(written);
  if (!t) return false;
  field = t.value();
  return true;
}

}  // namespace

ObjectReader& ObjectReader::Text(std::string_view key, std::string& field) {
  if (InPlace()) {
    const auto found = FindInPlace(key);
    if (found && !InPlaceText(found->value, found->escaped, field)) Fail(GiveUp());
    return *this;
  }
  if (const Value* v = Find(key)) {
    if (v->is_string()) {
      field = v->get<std::string>();
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "string"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::OptionalText(std::string_view key, std::optional<std::string>& field) {
  if (InPlace()) {
    const auto found = FindInPlace(key);
    if (!found) return *this;
    std::string value;
    if (InPlaceText(found->value, found->escaped, value)) {
      field = std::move(value);
    } else {
      Fail(GiveUp());
    }
    return *this;
  }
  if (const Value* v = Find(key)) {
    if (v->is_string()) {
      field = v->get<std::string>();
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "string"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::Bool(std::string_view key, bool& field) {
  std::optional<bool> value;
  OptionalBool(key, value);
  if (value) field = *value;
  return *this;
}

ObjectReader& ObjectReader::OptionalBool(std::string_view key, std::optional<bool>& field) {
  if (InPlace()) {
    const auto found = FindInPlace(key);
    if (!found) return *this;
    if (found->value == "true" || found->value == "false") {
      field = found->value.front() == 't';
    } else {
      Fail(GiveUp());
    }
    return *this;
  }
  if (const Value* v = Find(key)) {
    if (v->is_boolean()) {
      field = v->get<bool>();
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "bool"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::Int64(std::string_view key, int64_t& field) {
  std::optional<int64_t> value;
  OptionalInt64(key, value);
  if (value) field = *value;
  return *this;
}

ObjectReader& ObjectReader::OptionalInt64(std::string_view key, std::optional<int64_t>& field) {
  if (InPlace()) {
    const auto found = FindInPlace(key);
    if (!found) return *this;
    if (auto i = RawInt64(found->value)) {
      field = *i;
    } else {
      Fail(GiveUp());
    }
    return *this;
  }
  if (const Value* v = Find(key)) {
    if (auto i = AsInt64(*v)) {
      field = *i;
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "int64"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::Time(std::string_view key, DateTime& field) {
  if (InPlace()) {
    const auto found = FindInPlace(key);
    if (found && !TimeText(found->value, found->escaped, field)) Fail(GiveUp());
    return *this;
  }
  if (const Value* v = Find(key)) {
    if (!v->is_string()) {
      Fail(TypeMismatch(*v, PathOf(key), "date-time"));
      return *this;
    }
    auto t = DateTime::Parse(v->get_ref<const std::string&>());
    if (t) {
      field = t.value();
    } else {
      Fail(t.error());
    }
  }
  return *this;
}

}  // namespace models
