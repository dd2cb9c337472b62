// Lexical path handling with the usual rules: Clean collapses repeated
// separators, drops "." elements, resolves ".." against the element before
// it and removes a trailing separator; Join joins the non-empty elements
// with "/" and cleans the result.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace base::path {

std::string Clean(std::string_view p);
std::string Join(std::initializer_list<std::string_view> elements);
std::string Dir(std::string_view p);
std::string Base(std::string_view p);

}  // namespace base::path
