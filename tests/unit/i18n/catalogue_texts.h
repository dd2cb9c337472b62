// Reads translations straight from the catalogue files of the source tree,
// so that tests can tell which locale a translation function is bound to.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/json_reader.h"

namespace i18n_test {

// The translation of id in resources/i18n/<module>/<locale>.all.json, or
// "<missing>" when the file or the id is not there.
inline std::string CatalogueText(const std::string& module, const std::string& locale,
                                 const std::string& id) {
  std::ifstream in(std::filesystem::path(OX_SOURCE_DIR) / "resources/i18n" / module / (locale + ".all.json"),
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = base::json::Parse(ss.str());
  if (!doc || !doc->is_array()) return "<missing>";
  for (const auto& e : *doc) {
    if (e.is_object() && e.value("id", "") == id) return e.value("translation", "");
  }
  return "<missing>";
}

}  // namespace i18n_test
