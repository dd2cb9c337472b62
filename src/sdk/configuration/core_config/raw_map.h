// The preserved-key map: every top-level key of a configuration file as last
// loaded (or as last saved from the record), with its value as decoded. A
// token save writes this map back so that keys the record does not know
// survive a token renewal.
#pragma once

#include <optional>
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
  // The same for bytes the caller has just read without error as a JSON
  // object or null: they are kept and only read into the map when the map
  // is first used, which most runs never do (only saves use it). Like every
  // other member, not for concurrent use; the store calls the map under its
  // write lock.
  void UnmarshalLater(std::string_view bytes);

  // Sets key to a text, dropping members whose key differs from it only in
  // letter case (a reader would otherwise see whichever sorts last).
  void SetString(const std::string& key, const std::string& value);
  void Clear();

  const base::json::Value& Members() const;
  bool Empty() const { return Members().empty(); }

 private:
  void readPending() const;

  mutable base::json::Value members_ = base::json::Value::object();
  mutable std::optional<std::string> pending_;
};

}  // namespace sdk::core_config
