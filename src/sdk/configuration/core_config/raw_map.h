// The preserved-key map: every top-level key of a configuration file as last
// loaded (or as last saved from the record), with its value as decoded. A
// token save writes this map back so that keys the record does not know
// survive a token renewal.
#pragma once

#include <string>
#include <string_view>

#include "base/json_reader.h"
#include "sdk/configuration/persistor.h"

namespace sdk::core_config {

class RawMap : public configuration::DataInterface {
 public:
  // The map as one JSON object, keys in ascending byte order at every level,
  // two spaces of indentation, no trailing line break.
  base::Result<std::string> Marshal() override;
  // Replaces the map by the object in bytes (null gives an empty map). Any
  // other JSON value fails and leaves the map as it was. Numbers keep the
  // text they were written in, so Marshal gives them back unchanged, however
  // large or precise.
  base::ErrorPtr Unmarshal(std::string_view bytes) override;

  // Sets key to a text, dropping members whose key differs from it only in
  // letter case (a reader would otherwise see whichever sorts last).
  void SetString(const std::string& key, const std::string& value);
  void Clear() { members_ = base::json::Value::object(); }

  const base::json::Value& Members() const { return members_; }
  bool Empty() const { return members_.empty(); }

 private:
  base::json::Value members_ = base::json::Value::object();
};

}  // namespace sdk::core_config
