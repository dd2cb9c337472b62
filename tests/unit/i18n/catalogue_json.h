// A catalogue file's text from (id, translation) pairs, for the store tests.
// Ids and translations are written as they stand: no escaping.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace i18n_test {

inline std::string CatalogueJSON(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string s = "[";
  for (const auto& [id, tr] : entries) {
    if (s.size() > 1) s += ",";
    s += "{\"id\":\"" + id + "\",\"translation\":\"" + tr + "\"}";
  }
  return s + "]";
}

}  // namespace i18n_test
