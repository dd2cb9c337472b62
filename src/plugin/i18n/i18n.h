// The plug-in's own translation function, bound once at start-up.
#pragma once

#include <string>

#include "sdk/i18n/i18n.h"

namespace plugin::i18n {

using Args = sdk::i18n::Args;

std::string T(const std::string& id);
std::string T(const std::string& id, const Args& args);
void BindT(sdk::i18n::TranslateFunc f);

}  // namespace plugin::i18n
