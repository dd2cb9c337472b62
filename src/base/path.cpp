/*
 * Works on the text of paths alone, with '/' as the separator, so links are not resolved. Join and
 * Dir pass their results through Clean, while Base cuts the text itself.
 */
#include "base/path.h"

#include <vector>

namespace base::path {

std::string Clean(std::string_view p) {
  if (p.empty()) return ".";
  const bool rooted = p[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/') ++i;
    size_t j = i;
    while (j < p.size() && p[j] != '/') ++j;
    std::string_view elem = p.substr(i, j - i);
    i = j;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // Only a real name is cancelled: "a/../../b" gives "../b", but "/../b" gives "/b", as
      // nothing lies above the root.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(elem);
      }
      continue;
    }
    parts.push_back(elem);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

std::string Join(std::initializer_list<std::string_view> elements) {
  std::string joined;
  bool any = false;
  for (auto e : elements) {
    if (e.empty() && !any) continue;
    if (e.empty()) continue;
    if (any) joined += '/';
    joined += e;
    any = true;
  }
  if (!any) return "";
  return Clean(joined);
}

std::string Dir(std::string_view p) {
  const auto pos = p.find_last_of('/');
  if (pos == std::string_view::npos) return ".";
  // Keeping the slash makes "/a" give "/"; Clean drops it elsewhere.
  return Clean(p.substr(0, pos + 1));
}

std::string Base(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const auto pos = p.find_last_of('/');
  // A path of slashes alone has shrunk to "/" and is returned whole.
  if (pos == std::string_view::npos || p.size() == 1) return std::string(p.empty() ? "." : p);
  return std::string(p.substr(pos + 1));
}

}  // namespace base::path
