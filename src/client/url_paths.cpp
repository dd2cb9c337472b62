#include <string>
#include <vector>

#include "base/url.h"
#include "client/api_client.h"

namespace client {
namespace {

bool HasScheme(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

}  // namespace

std::string cleanPath(const std::string& path) {
  const std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
  std::vector<std::string> segments;
  size_t start = 1;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    const std::string seg = p.substr(start, slash - start);
    if (seg.empty() || seg == ".") {
      // repeated slash or current directory
    } else if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else {
      segments.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& seg : segments) out += "/" + seg;
  return out.empty() ? "/" : out;
}

std::string ReplacePathParam(const std::string& url, const std::string& placeholder, const std::string& value) {
  if (placeholder.empty()) return url;
  const std::string escaped = base::url::PathEscape(value);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = url.find(placeholder, pos);
    if (hit == std::string::npos) break;
    out.append(url, pos, hit - pos);
    out += escaped;
    pos = hit + placeholder.size();
  }
  out.append(url, pos, std::string::npos);
  return out;
}

std::string APIClient::FullURL(const std::string& path) const {
  if (HasScheme(path)) return path;
  if (!base_url_) return path;
  const std::string url = base_url_() + cleanPath(path);
  return HasScheme(url) ? url : "https://" + url;
}

}  // namespace client
