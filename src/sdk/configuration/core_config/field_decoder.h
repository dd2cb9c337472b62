// Decoding JSON objects into records the way the host's files are read:
// keys matched to fields without regard to letter case, unknown keys
// ignored, null leaving a field unchanged, and a value of the wrong JSON type
// leaving its field unchanged while the other fields are still decoded; the
// first such mismatch is the decode's error.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "sdk/common/types/unix_time.h"

namespace sdk::core_config {

class FieldDecoder {
 public:
  // object must be a JSON object; record names it in error texts.
  FieldDecoder(const base::json::Value& object, std::string record);

  FieldDecoder& String(std::string_view key, std::string& field);
  FieldDecoder& Bool(std::string_view key, bool& field);
  // Whole numbers only: a number with a fraction or out of range is a mismatch.
  FieldDecoder& Int(std::string_view key, int64_t& field);
  FieldDecoder& Uint(std::string_view key, uint64_t& field);
  FieldDecoder& Duration(std::string_view key, std::chrono::nanoseconds& field);
  FieldDecoder& Time(std::string_view key, types::UnixTime& field);
  // A nested record, decoded into its current value by decode.
  FieldDecoder& Object(std::string_view key, const std::function<void(FieldDecoder&)>& decode);

  // A list of records: null empties it to "absent"; otherwise a new list with
  // one record per element (a null element gives a zero record).
  template <class R>
  FieldDecoder& List(std::string_view key, std::optional<std::vector<R>>& field,
                     const std::function<void(FieldDecoder&, R&)>& decode) {
    const base::json::Value* v = base::json::FindMember(object_, key);
    if (v == nullptr) return *this;
    if (v->is_null()) {
      field.reset();
      return *this;
    }
    if (!v->is_array()) {
      Mismatch(key, *v, "array");
      return *this;
    }
    std::vector<R> out;
    out.reserve(v->size());
    for (const auto& e : *v) {
      R item{};
      if (e.is_object()) {
        FieldDecoder nested(e, record_ + "." + std::string(key), first_);
        decode(nested, item);
      } else if (!e.is_null()) {
        Mismatch(key, e, "object");
      }
      out.push_back(std::move(item));
    }
    field = std::move(out);
    return *this;
  }

  base::ErrorPtr Error() const { return *first_; }

 private:
  FieldDecoder(const base::json::Value& object, std::string record, std::shared_ptr<base::ErrorPtr> first);
  const base::json::Value* Find(std::string_view key) const;
  void Mismatch(std::string_view key, const base::json::Value& v, std::string_view want);

  const base::json::Value& object_;
  std::string record_;
  std::shared_ptr<base::ErrorPtr> first_;
};

// Parses bytes and, when they hold an object, runs decode over it. JSON null
// decodes to nothing and succeeds; any other non-object fails.
base::ErrorPtr DecodeRecord(std::string_view bytes, const std::string& record,
                            const std::function<void(FieldDecoder&)>& decode);

}  // namespace sdk::core_config
