#include "sdk/i18n/i18n.h"

namespace sdk::i18n {
namespace {

TranslateFunc& Bound() {
  static TranslateFunc f = [](const std::string& id, const Args* args) {
    return args ? RenderPlaceholders(id, *args) : id;
  };
  return f;
}

}  // namespace

std::string T(const std::string& id) { return Bound()(id, nullptr); }
std::string T(const std::string& id, const Args& args) { return Bound()(id, &args); }
void BindT(TranslateFunc f) { Bound() = std::move(f); }

std::string RenderPlaceholders(const std::string& text, const Args& args) {
  if (text.find("{{") == std::string::npos) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find("{{", i);
    if (open == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, open - i);
    std::string inner = text.substr(open + 2, close - open - 2);
    const auto b = inner.find_first_not_of(' ');
    const auto e = inner.find_last_not_of(' ');
    inner = b == std::string::npos ? "" : inner.substr(b, e - b + 1);
    if (inner.size() > 1 && inner[0] == '.') {
      auto it = args.find(inner.substr(1));
      out += it != args.end() ? it->second : "<no value>";
    } else {
      out.append(text, open, close + 2 - open);
    }
    i = close + 2;
  }
  return out;
}

}  // namespace sdk::i18n
