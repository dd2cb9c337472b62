#include "base/url.h"
#include "plugin/utils/utils.h"

namespace plugin::utils {

std::string GetNext(const std::optional<std::string>& href) {
  if (!href) return "";
  auto u = base::url::Parse(*href);
  if (!u.ok()) return "";
  const auto values = base::url::ParseQuery(u->raw_query);
  auto it = values.find("start");
  if (it == values.end() || it->second.empty()) return "";
  return it->second.front();
}

}  // namespace plugin::utils
