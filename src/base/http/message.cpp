#include "base/http/message.h"

namespace base::http {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (SameHeaderName(h.name, name)) return h.value;
  }
  return std::nullopt;
}

}  // namespace base::http
