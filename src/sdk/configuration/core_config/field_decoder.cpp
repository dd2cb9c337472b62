/*
 * Decodes a parsed JSON object into caller-owned fields. DecodeRecord parses the bytes, puts a
 * FieldDecoder on the top object and hands it to the callback, whose typed calls look their key up
 * through Find and then either assign the field or record an error. Nested decoders share their
 * parent's error slot, so the first failure at any depth is what DecodeRecord returns once the
 * whole walk is done.
 */
#include "sdk/configuration/core_config/field_decoder.h"

#include <limits>

namespace sdk::core_config {
namespace {

using Value = base::json::Value;
using T = Value::value_t;

// A whole number within int64, if v is one.
std::optional<int64_t> AsInt64(const Value& v) {
  if (v.type() == T::number_integer) return v.get<int64_t>();
  if (v.type() == T::number_unsigned) {
    const auto u = v.get<uint64_t>();
    // An unsigned value above 9223372036854775807 falls through to nullopt instead of wrapping to
    // a negative number.
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
  }
  return std::nullopt;
}

}  // namespace

FieldDecoder::FieldDecoder(const Value& object, std::string record)
    : FieldDecoder(object, std::move(record), std::make_shared<base::ErrorPtr>()) {}

// Keeps a reference to object, so the parsed document must outlive the decoder.
FieldDecoder::FieldDecoder(const Value& object, std::string record, std::shared_ptr<base::ErrorPtr> first)
    : object_(object), record_(std::move(record)), first_(std::move(first)) {}

const Value* FieldDecoder::Find(std::string_view key) const {
  const Value* v = base::json::FindMember(object_, key);
  return (v == nullptr || v->is_null()) ? nullptr : v;
}

// For a Target of the wrong type in CFConfigData, the text ends "into field CFConfigData.Target of
// type string".
void FieldDecoder::Mismatch(std::string_view key, const Value& v, std::string_view want) {
  if (*first_) return;
  *first_ = base::MakeError("json: cannot unmarshal " + base::json::TypeName(v) + " into field " + record_ + "." +
                            std::string(key) + " of type " + std::string(want));
}

FieldDecoder& FieldDecoder::String(std::string_view key, std::string& field) {
  if (const Value* v = Find(key)) {
    if (v->is_string()) {
      field = v->get<std::string>();
    } else {
      Mismatch(key, *v, "string");
    }
  }
  return *this;
}

FieldDecoder& FieldDecoder::Bool(std::string_view key, bool& field) {
  if (const Value* v = Find(key)) {
    if (v->is_boolean()) {
      field = v->get<bool>();
    } else {
      Mismatch(key, *v, "bool");
    }
  }
  return *this;
}

FieldDecoder& FieldDecoder::Int(std::string_view key, int64_t& field) {
  if (const Value* v = Find(key)) {
    if (auto i = AsInt64(*v)) {
      field = *i;
    } else {
      Mismatch(key, *v, "int");
    }
  }
  return *this;
}

FieldDecoder& FieldDecoder::Uint(std::string_view key, uint64_t& field) {
  if (const Value* v = Find(key)) {
    if (v->type() == T::number_unsigned) {
      field = v->get<uint64_t>();
    } else if (v->type() == T::number_integer && v->get<int64_t>() >= 0) {
      field = static_cast<uint64_t>(v->get<int64_t>());
    } else {
      Mismatch(key, *v, "uint");
    }
  }
  return *this;
}

FieldDecoder& FieldDecoder::Duration(std::string_view key, std::chrono::nanoseconds& field) {
  // Starts from the current count, so a missing, null or mismatched key writes the same duration
  // back.
  int64_t n = field.count();
  Int(key, n);
  field = std::chrono::nanoseconds(n);
  return *this;
}

FieldDecoder& FieldDecoder::Time(std::string_view key, types::UnixTime& field) {
  if (const Value* v = Find(key)) {
    // Decode's own error is stored as it is, without the record and key that Mismatch would add.
    if (auto err = field.Decode(*v); err && !*first_) *first_ = err;
  }
  return *this;
}

FieldDecoder& FieldDecoder::Object(std::string_view key, const std::function<void(FieldDecoder&)>& decode) {
  if (const Value* v = Find(key)) {
    if (v->is_object()) {
      // The path grows with each level, as in "CFConfigData.SpaceFields", and passing first_
      // carries nested errors up.
      FieldDecoder nested(*v, record_ + "." + std::string(key), first_);
      decode(nested);
    } else {
      Mismatch(key, *v, "object");
    }
  }
  return *this;
}

base::ErrorPtr DecodeRecord(std::string_view bytes, const std::string& record,
                            const std::function<void(FieldDecoder&)>& decode) {
  auto doc = base::json::Parse(bytes);
  if (!doc) return doc.error();
  if (doc->is_null()) return nullptr;
  if (!doc->is_object()) {
    return base::MakeError("json: cannot unmarshal " + base::json::TypeName(*doc) + " into " + record);
  }
  FieldDecoder d(*doc, record);
  decode(d);
  // An error does not undo anything: fields that decoded properly keep their new values.
  return d.Error();
}

}  // namespace sdk::core_config
