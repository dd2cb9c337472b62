/*
 * Turns a text with {{...}} actions into a tree of nodes, then walks that tree against a Value to
 * build the output. The constructor scans left to right, adding nodes to the innermost open block
 * on a stack; with, range and if push their body, and end pops it. A syntax error stops the parse
 * and is kept in parse_error_, so it surfaces on Execute, not on construction. Exec recurses
 * through the bodies, passing down the value that Resolve starts each path from. A missing field
 * prints "<no value>" or skips its block, without an error.
 */
#include "base/text_template.h"

#include <cctype>

namespace base::tmpl {

// The numbers are positions in v_: 0 nothing, 1 string, 2 bool, 3 list, 4 record. Field, AsList
// and Text depend on the same order.
bool Value::IsEmpty() const {
  switch (v_.index()) {
    case 0: return true;
    case 1: return std::get<1>(v_).empty();
    case 2: return !std::get<2>(v_);
    case 3: return std::get<3>(v_)->empty();
    default: return false;  // records are never empty
  }
}

// Searches in order and returns the first match, as a pointer into the record; a value that is not
// a record has no fields, so the result is nullptr.
const Value* Value::Field(std::string_view name) const {
  if (v_.index() != 4) return nullptr;
  for (const auto& [k, v] : *std::get<4>(v_)) {
    if (k == name) return &v;
  }
  return nullptr;
}

const List* Value::AsList() const { return v_.index() == 3 ? std::get<3>(v_).get() : nullptr; }

std::string Value::Text() const {
  switch (v_.index()) {
    case 0: return "<no value>";
    case 1: return std::get<1>(v_);
    case 2: return std::get<2>(v_) ? "true" : "false";
    case 3: {
      std::string out = "[";
      bool first = true;
      for (const auto& e : *std::get<3>(v_)) {
        if (!first) out += ' ';
        out += e.Text();
        first = false;
      }
      return out + "]";
    }
    default: {
      std::string out = "{";
      bool first = true;
      // Just the values are printed, without their names: fields a=1 and b=2 give "{1 2}".
      for (const auto& [k, v] : *std::get<4>(v_)) {
        if (!first) out += ' ';
        out += v.Text();
        first = false;
      }
      return out + "}";
    }
  }
}

Value FieldsOf(const std::map<std::string, std::string>& fields) {
  Object record;
  record.reserve(fields.size());
  for (const auto& [k, v] : fields) record.emplace_back(k, Value(v));
  return record;
}

struct Template::Node {
  enum Kind { Text, Field, Const, With, Range, If } kind = Text;
  std::string text;                  // literal text, constant, or the field path (".", ".X", ".X.Y")
  size_t line = 1;                   // of the action, for execution errors
  std::vector<std::unique_ptr<Node>> body;
};

namespace {

using NodeList = std::vector<std::unique_ptr<Template::Node>>;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

ErrorPtr Failure(size_t line, const std::string& what) {
  return MakeError("template: " + std::to_string(line) + ": " + what);
}

// Resolves ".", ".X" or ".X.Y" against data; nullptr when a field is missing.
const Value* Resolve(const Value& data, std::string_view path) {
  if (path == ".") return &data;
  const Value* cur = &data;
  // Index 1 is past the leading dot. In ".X.Y" the first pass takes "X" up to the dot at 2, the
  // second takes "Y" from 3.
  size_t i = 1;
  while (i <= path.size()) {
    const size_t dot = path.find('.', i);
    cur = cur->Field(path.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i));
    if (cur == nullptr) return nullptr;
    if (dot == std::string_view::npos) break;
    i = dot + 1;
  }
  return cur;
}

// "." or one or more ".name", a name being a letter or "_" and then letters,
// digits or "_".
bool ValidPath(std::string_view p) {
  if (p == ".") return true;
  if (p.empty()) return false;
  bool name_start = false;
  for (char ch : p) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      if (name_start) return false;  // ".." or a name missing
      name_start = true;
    } else if (std::isalpha(c) || c == '_' || (!name_start && std::isdigit(c))) {
      name_start = false;
    } else {
      return false;
    }
  }
  // The loop lets "X" and ".X." through; the first fails here for lack of a leading dot, the
  // second for its missing last name.
  return p[0] == '.' && !name_start;
}

// The constant between the quotes of a {{ "text" }} action.
std::string Unquote(std::string_view action) {
  std::string out;
  for (size_t k = 1; k + 1 < action.size(); ++k) {
    char c = action[k];
    // An escaped character stands for itself apart from t and n, so \" gives a quote. The bound
    // keeps the closing quote from being taken as escaped.
    if (c == '\\' && k + 2 < action.size()) {
      c = action[++k];
      switch (c) {
        case 't': c = '\t'; break;
        case 'n': c = '\n'; break;
        default: break;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

Template::Template(std::string_view text) {
  // Parse into a tree with an explicit stack of open blocks.
  std::vector<NodeList*> stack{&nodes_};
  size_t line = 1;     // of the position `counted`
  size_t counted = 0;  // text before it has been counted for lines
  // Counts onward from the last call, so positions must not decrease between calls; the whole
  // parse then reads each byte for lines at most once.
  const auto line_at = [&](size_t at) {
    for (; counted < at && counted < text.size(); ++counted) {
      if (text[counted] == '\n') ++line;
    }
    return line;
  };
  size_t i = 0;
  bool trim_next = false;  // the previous action ended in " -}}"
  while (i < text.size()) {
    const size_t open = text.find("{{", i);
    std::string_view literal =
        text.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i);
    if (trim_next) {
      while (!literal.empty() && IsSpace(literal.front())) literal.remove_prefix(1);
      trim_next = false;
    }
    size_t start = open + 2;
    if (open != std::string_view::npos && text.size() > start + 1 && text[start] == '-' &&
        IsSpace(text[start + 1])) {
      // "{{- " trims the white space before the action.
      while (!literal.empty() && IsSpace(literal.back())) literal.remove_suffix(1);
      start += 2;
    }
    if (!literal.empty()) {
      auto n = std::make_unique<Node>();
      n->text = std::string(literal);
      stack.back()->push_back(std::move(n));
    }
    if (open == std::string_view::npos) break;
    // Find the closing braces, skipping over a quoted constant.
    size_t j = start;
    bool in_quote = false;
    for (; j + 1 < text.size(); ++j) {
      if (in_quote) {
        // Steps over the escaped character, so \" does not end the constant and a "}}" after it,
        // still inside the quotes, does not close the action.
        if (text[j] == '\\') {
          ++j;
        } else if (text[j] == '"') {
          in_quote = false;
        }
      } else if (text[j] == '"') {
        in_quote = true;
      } else if (text[j] == '}' && text[j + 1] == '}') {
        break;
      }
    }
    const size_t at = line_at(open);
    if (j + 1 >= text.size()) {
      parse_error_ = Failure(at, "unclosed action");
      return;
    }
    std::string_view inner = text.substr(start, j - start);
    if (inner.size() >= 2 && inner.back() == '-' && IsSpace(inner[inner.size() - 2])) {
      // " -}}" trims the white space after it.
      inner.remove_suffix(1);
      trim_next = true;
    }
    const std::string_view action = Trim(inner);
    const std::string raw(text.substr(open + 2, j - open - 2));
    i = j + 2;
    if (action.empty()) {
      parse_error_ = Failure(at, "missing value for command");
      return;
    }
    // Four characters are needed, so that one asterisk cannot serve both the opening and the
    // closing mark.
    if (action.size() >= 4 && action.substr(0, 2) == "/*" && action.substr(action.size() - 2) == "*/") {
      continue;  // a comment
    }
    if (action == "end") {
      // The bottom entry is nodes_ itself and must stay, so a single entry means no block is open.
      if (stack.size() == 1) {
        parse_error_ = Failure(at, "unexpected {{end}}");
        return;
      }
      stack.pop_back();
      continue;
    }
    auto n = std::make_unique<Node>();
    n->line = at;
    if (action[0] == '"') {
      if (action.size() < 2 || action.back() != '"') {
        parse_error_ = Failure(at, "bad string constant");
        return;
      }
      n->kind = Node::Const;
      n->text = Unquote(action);
      stack.back()->push_back(std::move(n));
      continue;
    }
    const auto space = action.find_first_of(" \t\r\n");
    const std::string_view word = action.substr(0, space);
    if (word == "with" || word == "range" || word == "if") {
      const std::string_view arg = space == std::string_view::npos ? "" : Trim(action.substr(space));
      if (!ValidPath(arg)) {
        parse_error_ = Failure(at, "bad argument in \"{{" + raw + "}}\"");
        return;
      }
      n->kind = word == "with" ? Node::With : word == "range" ? Node::Range : Node::If;
      n->text = std::string(arg);
      // The node lives on the heap through its unique_ptr, so this pointer stays valid after the
      // move and while the parent list grows.
      NodeList* body = &n->body;
      stack.back()->push_back(std::move(n));
      stack.push_back(body);
      continue;
    }
    // What is left must be a path; a word such as "else" has no leading dot and ends up as an
    // error.
    if (!ValidPath(action)) {
      parse_error_ = Failure(at, "unsupported action \"{{" + raw + "}}\"");
      return;
    }
    n->kind = Node::Field;
    n->text = std::string(action);
    stack.back()->push_back(std::move(n));
  }
  if (stack.size() != 1) parse_error_ = Failure(line_at(text.size()), "unexpected EOF");
}

// Defined here, where Node is complete, because destroying a unique_ptr to it needs the full type.
Template::~Template() = default;
Template::Template(Template&&) noexcept = default;
Template& Template::operator=(Template&&) noexcept = default;

namespace {

ErrorPtr Exec(const NodeList& nodes, const Value& data, std::string& out) {
  for (const auto& n : nodes) {
    switch (n->kind) {
      case Template::Node::Text:
      case Template::Node::Const: out += n->text; break;
      case Template::Node::Field: {
        const Value* v = Resolve(data, n->text);
        out += v ? v->Text() : "<no value>";
        break;
      }
      case Template::Node::With:
      case Template::Node::If: {
        const Value* v = Resolve(data, n->text);
        // A missing field counts as empty: the body is skipped without an error.
        if (v == nullptr || v->IsEmpty()) break;
        // A with block makes the found value the new base for paths in its body, while an if block
        // keeps the current one.
        if (auto err = Exec(n->body, n->kind == Template::Node::With ? *v : data, out)) return err;
        break;
      }
      case Template::Node::Range: {
        const Value* v = Resolve(data, n->text);
        // An empty string or false also passes quietly here; the error below is for non-empty
        // values that are not lists.
        if (v == nullptr || v->IsEmpty()) break;
        const List* list = v->AsList();
        if (list == nullptr) return Failure(n->line, "range can't iterate over " + v->Text());
        for (const auto& e : *list) {
          if (auto err = Exec(n->body, e, out)) return err;
        }
        break;
      }
    }
  }
  return nullptr;
}

}  // namespace

Result<std::string> Template::Execute(const Value& data) const {
  if (parse_error_) return parse_error_;
  std::string out;
  // On failure the text built so far is dropped with out.
  if (auto err = Exec(nodes_, data, out)) return err;
  return out;
}

Result<std::string> Execute(std::string_view text, const Value& data) { return Template(text).Execute(data); }

}  // namespace base::tmpl
