// A small text-template engine for the subset our help texts use:
//   {{.X}} / {{.X.Y}} / {{.}}      insert a field (or the data itself)
//   {{with .X}} ... {{end}}         body with X as data, only when X is non-empty
//   {{range .X}} ... {{end}}        body once per element of the list X
//   {{if .X}} ... {{end}}           body when X is non-empty
//   {{ "text" }}                    a quoted string constant (\t, \n, \", \\ escapes)
// Data is a tree of Values. Empty means: the empty text, false, an empty list
// or no value; a record (object) is never empty.
#pragma once

#include <memory>
#include <string>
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
  const Value* Field(const std::string& name) const;
  const List* AsList() const;
  // Text form: text as is, true/false, a list as "[a b]".
  std::string Text() const;

 private:
  std::variant<std::monostate, std::string, bool, std::shared_ptr<List>, std::shared_ptr<Object>> v_;
};

class Template {
 public:
  // Parses the template text; syntax errors are reported by Execute.
  explicit Template(const std::string& text);
  ~Template();
  Template(Template&&) noexcept;
  Template& operator=(Template&&) noexcept;

  Result<std::string> Execute(const Value& data) const;

  struct Node;  // parsed action or text; defined in the source file

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
  ErrorPtr parse_error_;
};

}  // namespace base::tmpl
