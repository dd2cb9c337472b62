// The part of text templates that translations use: {{.Key}} fields filled
// from a map of values. A key missing from the map renders as "<no value>".
// "{{- " and " -}}" trim the white space before and after the action, and
// {{/* ... */}} is a comment; any other action is an error.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace sdk::i18n {

using Args = std::map<std::string, std::string>;

// Executes text with args. Errors (an unclosed or unsupported action) read
// "template: <line>: <what>".
base::Result<std::string> ExecuteTemplate(std::string_view text, const Args& args);

}  // namespace sdk::i18n
