// The text-template engine of the help texts and the translations:
//   {{.X}} / {{.X.Y}} / {{.}}      insert a field (or the data itself); a
//                                   missing field renders as "<no value>"
//   {{with .X}} ... {{end}}         body with X as data, only when X is non-empty
//   {{range .X}} ... {{end}}        body once per element of the list X
//   {{if .X}} ... {{end}}           body when X is non-empty
//   {{ "text" }}                    a quoted string constant (\t, \n, \", \\ escapes)
//   {{/* ... */}}                   a comment, rendering as nothing
//   "{{- " and " -}}"               trim the white space before and after the action
// Data is a tree of Values. Empty means: the empty text, false, an empty list
// or no value; a record (object) is never empty. Field values are data, never
// templates themselves. Errors read "template: <line>: <what>", with the line
// of the action at fault.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace base::tmpl {

class Value;
using List = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
 public:
  Value() = default;
  Value(std::string s) : v_(std::move(s)) {}  // NOLINT
  Value(const char* s) : v_(std::string(s)) {}  // NOLINT
  Value(bool b) : v_(b) {}  // NOLINT
  Value(List l) : v_(std::make_shared<List>(std::move(l))) {}  // NOLINT
  Value(Object o) : v_(std::make_shared<Object>(std::move(o))) {}  // NOLINT

  bool IsEmpty() const;
  // Field lookup in an object; nullptr when absent or not an object.
  const Value* Field(std::string_view name) const;
  const List* AsList() const;
  // Text form: text as is, true/false, a list as "[a b]".
  std::string Text() const;

 private:
  std::variant<std::monostate, std::string, bool, std::shared_ptr<List>, std::shared_ptr<Object>> v_;
};

// A record whose fields are the map's texts (placeholder values, say).
Value FieldsOf(const std::map<std::string, std::string>& fields);

class Template {
 public:
  // Parses the template text; syntax errors are reported by Execute.
  explicit Template(std::string_view text);
  ~Template();
  Template(Template&&) noexcept;
  Template& operator=(Template&&) noexcept;

  [[nodiscard]] Result<std::string> Execute(const Value& data) const;

  struct Node;  // parsed action or text; defined in the source file

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
  ErrorPtr parse_error_;
};

// Parses and executes text in one step.
[[nodiscard]] Result<std::string> Execute(std::string_view text, const Value& data);

}  // namespace base::tmpl
