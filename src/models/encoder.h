// Writing record fields with the omission rules of the service's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_writer.h"

namespace models::encode {

// A text field omitted when empty.
inline void Text(base::json::Writer& w, std::string_view key, const std::string& v) {
  if (!v.empty()) w.Key(key).String(v);
}

// A boolean field omitted when false.
inline void Bool(base::json::Writer& w, std::string_view key, bool v) {
  if (v) w.Key(key).Bool(v);
}

// An optional boolean: omitted when absent, written when given (also false).
inline void OptionalBool(base::json::Writer& w, std::string_view key, const std::optional<bool>& v) {
  if (v) w.Key(key).Bool(*v);
}

// A whole number omitted when 0.
inline void Int64(base::json::Writer& w, std::string_view key, int64_t v) {
  if (v != 0) w.Key(key).Int(v);
}

// An optional whole number: omitted when absent, written when given (also 0).
inline void OptionalInt64(base::json::Writer& w, std::string_view key, const std::optional<int64_t>& v) {
  if (v) w.Key(key).Int(*v);
}

// A nested record omitted when absent.
template <class R>
void Record(base::json::Writer& w, std::string_view key, const std::optional<R>& v) {
  if (v) {
    w.Key(key);
    v->Encode(w);
  }
}

}  // namespace models::encode
