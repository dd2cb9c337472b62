// Translation functions. A message identifier (as a rule the English text)
// and an optional map of placeholder values go in; the text of the bound
// locale comes out, with {{.Key}} placeholders filled.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sdk::i18n {

using Args = std::map<std::string, std::string>;

// A translation function bound to one language.
using TranslateFunc = std::function<std::string(const std::string& id, const Args* args)>;

// The SDK's translation function (bound to en_US at start-up, re-bound to the
// context's locale by the command run).
std::string T(const std::string& id);
std::string T(const std::string& id, const Args& args);
void BindT(TranslateFunc f);

// Fills every {{.Key}} of text from args; a key missing from args renders as "<no value>".
std::string RenderPlaceholders(const std::string& text, const Args& args);

}  // namespace sdk::i18n
