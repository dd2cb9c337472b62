/*
 * Fills a template in a single pass from left to right, copying literal text and replacing each
 * action between "{{" and "}}". Every turn of the loop handles one literal and the action after
 * it, and a trim mark at the end of an action is remembered for the next literal. The first action
 * that cannot be executed ends the pass with an error, and the output built so far is discarded.
 */
#include "sdk/i18n/template.h"

#include <cctype>

namespace sdk::i18n {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!(std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c)))) return false;
  }
  return true;
}

// Counts the line breaks before offset at, so the line number starts at 1 and names the line where
// the action opens.
base::ErrorPtr Failure(std::string_view text, size_t at, const std::string& what) {
  size_t line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return base::MakeError("template: " + std::to_string(line) + ": " + what);
}

}  // namespace

base::Result<std::string> ExecuteTemplate(std::string_view text, const Args& args) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // Carries a closing trim mark over to the next turn. With X = "1", "a {{- .X -}} b" gives "a1b".
  bool trim_next = false;
  while (i < text.size()) {
    const size_t open = text.find("{{", i);
    std::string_view literal =
        text.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i);
    if (trim_next) {
      while (!literal.empty() && IsSpace(literal.front())) literal.remove_prefix(1);
      trim_next = false;
    }
    if (open == std::string_view::npos) {
      out.append(literal);
      break;
    }
    // A dash counts as a trim mark only with white space after it; in "{{-}}" it stays part of the
    // action and is refused.
    size_t start = open + 2;
    // "{{- " trims the white space before the action.
    const bool trim_before = text.size() > start + 1 && text[start] == '-' && IsSpace(text[start + 1]);
    if (trim_before) {
      while (!literal.empty() && IsSpace(literal.back())) literal.remove_suffix(1);
      start += 2;
    }
    out.append(literal);
    const size_t close = text.find("}}", start);
    if (close == std::string_view::npos) return Failure(text, open, "unclosed action");
    std::string_view inner = text.substr(start, close - start);
    // " -}}" trims the white space after it.
    if (inner.size() >= 2 && inner.back() == '-' && IsSpace(inner[inner.size() - 2])) {
      inner.remove_suffix(1);
      trim_next = true;
    }
    while (!inner.empty() && IsSpace(inner.front())) inner.remove_prefix(1);
    while (!inner.empty() && IsSpace(inner.back())) inner.remove_suffix(1);

    if (inner.size() >= 4 && inner.substr(0, 2) == "/*" && inner.substr(inner.size() - 2) == "*/") {
      // A comment: renders as nothing.
    } else if (inner.size() > 1 && inner[0] == '.' && IsIdentifier(inner.substr(1))) {
      // The value goes straight to the output and is not scanned again, so "{{" inside a value
      // stays as text.
      const auto it = args.find(std::string(inner.substr(1)));
      out += it != args.end() ? it->second : "<no value>";
    } else if (inner.empty()) {
      return Failure(text, open, "missing value for command");
    } else {
      // Quotes the action as written, with its trim marks and spaces, rather than the stripped
      // inner text.
      return Failure(
          text, open,
          "unsupported action \"{{" + std::string(text.substr(open + 2, close - open - 2)) + "}}\"");
    }
    i = close + 2;
  }
  return out;
}

}  // namespace sdk::i18n
