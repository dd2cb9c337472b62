#include "sdk/configuration/core_config/raw_map.h"

#include "base/ascii.h"
#include "sdk/configuration/sorted_json.h"

namespace sdk::core_config {
namespace {

// The members of a JSON object (none for null); any other value fails.
base::Result<base::json::Value> readMap(std::string_view bytes) {
  auto doc = configuration::ParseForRewrite(bytes);
  if (!doc) return doc.error();
  if (doc->is_null()) return base::json::Value::object();
  if (!doc->is_object()) return base::MakeError("json: cannot unmarshal " + base::json::TypeName(*doc) + " into a map");
  return doc;
}

}  // namespace

base::Result<std::string> RawMap::Marshal() { return configuration::MarshalIndentSorted(Members()); }

void RawMap::UnmarshalLater(std::string_view bytes) { pending_ = std::string(bytes); }

void RawMap::readPending() const {
  if (!pending_) return;
  const std::string bytes = std::move(*pending_);
  pending_.reset();
  // Bytes that read once read again; were that ever to fail, the map would
  // stay as it was, as after a failed Unmarshal.
  if (auto map = readMap(bytes)) members_ = std::move(map.value());
}

const base::json::Value& RawMap::Members() const {
  readPending();
  return members_;
}

void RawMap::Clear() {
  pending_.reset();
  members_ = base::json::Value::object();
}

base::ErrorPtr RawMap::Unmarshal(std::string_view bytes) {
  auto map = readMap(bytes);
  if (!map) return map.error();
  pending_.reset();
  members_ = std::move(map.value());
  return nullptr;
}

void RawMap::SetString(const std::string& key, const std::string& value) {
  readPending();
  for (auto it = members_.begin(); it != members_.end();) {
    if (it.key() != key && base::AsciiEqualFold(it.key(), key)) {
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
  members_[key] = value;
}

}  // namespace sdk::core_config
