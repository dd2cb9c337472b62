#include "models/decoder.h"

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

}  // namespace

base::ErrorPtr TypeMismatch(const Value& v, std::string_view path, std::string_view want) {
  std::string got = base::json::TypeName(v);
  // A number that is not a whole 64-bit integer, read into an integer field.
  if (v.is_number() && want == "int64") got = "number " + v.dump();
  return base::Make<DecodeError>("json: cannot decode " + got + " into field " + std::string(path) +
                                 " of type " + std::string(want));
}

const Value* ObjectReader::Find(std::string_view key) const {
  if (err_) return nullptr;
  const Value* v = base::json::FindMember(object_, key);
  return (v == nullptr || v->is_null()) ? nullptr : v;
}

ObjectReader& ObjectReader::Text(std::string_view key, std::string& field) {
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
  if (const Value* v = Find(key)) {
    if (v->is_boolean()) {
      field = v->get<bool>();
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "bool"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::OptionalBool(std::string_view key, std::optional<bool>& field) {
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
  if (const Value* v = Find(key)) {
    if (auto i = AsInt64(*v)) {
      field = *i;
    } else {
      Fail(TypeMismatch(*v, PathOf(key), "int64"));
    }
  }
  return *this;
}

ObjectReader& ObjectReader::OptionalInt64(std::string_view key, std::optional<int64_t>& field) {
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
