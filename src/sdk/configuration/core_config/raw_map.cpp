#include "sdk/configuration/core_config/raw_map.h"

#include <cctype>

#include "sdk/configuration/sorted_json.h"

namespace sdk::core_config {
namespace {

bool EqualFoldASCII(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

base::Result<std::string> RawMap::Marshal() { return configuration::MarshalIndentSorted(members_); }

base::ErrorPtr RawMap::Unmarshal(std::string_view bytes) {
  auto doc = configuration::ParseForRewrite(bytes);
  if (!doc) return doc.error();
  if (doc->is_null()) {
    Clear();
    return nullptr;
  }
  if (!doc->is_object()) return base::MakeError("json: cannot unmarshal " + base::json::TypeName(*doc) + " into a map");
  members_ = std::move(doc.value());
  return nullptr;
}

void RawMap::SetString(const std::string& key, const std::string& value) {
  for (auto it = members_.begin(); it != members_.end();) {
    if (it.key() != key && EqualFoldASCII(it.key(), key)) {
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
  members_[key] = value;
}

}  // namespace sdk::core_config
