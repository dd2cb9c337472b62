#include "plugin/i18n/i18n.h"

namespace plugin::i18n {
namespace {

sdk::i18n::TranslateFunc& Bound() {
  static sdk::i18n::TranslateFunc f = [](const std::string& id, const Args* args) {
    return args ? sdk::i18n::RenderPlaceholders(id, *args) : id;
  };
  return f;
}

}  // namespace

std::string T(const std::string& id) { return Bound()(id, nullptr); }
std::string T(const std::string& id, const Args& args) { return Bound()(id, &args); }
void BindT(sdk::i18n::TranslateFunc f) { Bound() = std::move(f); }

}  // namespace plugin::i18n
