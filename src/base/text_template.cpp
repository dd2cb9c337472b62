#include "base/text_template.h"

namespace base::tmpl {

bool Value::IsEmpty() const {
  switch (v_.index()) {
    case 0: return true;
    case 1: return std::get<1>(v_).empty();
    case 2: return !std::get<2>(v_);
    case 3: return std::get<3>(v_)->empty();
    default: return false;  // records are never empty
  }
}

const Value* Value::Field(const std::string& name) const {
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
      for (const auto& [k, v] : *std::get<4>(v_)) {
        if (!first) out += ' ';
        out += v.Text();
        first = false;
      }
      return out + "}";
    }
  }
}

struct Template::Node {
  enum Kind { Text, Field, Const, With, Range, If } kind = Text;
  std::string text;                  // literal text, constant, or the field path (".", ".X", ".X.Y")
  std::vector<std::unique_ptr<Node>> body;
};

namespace {

using NodeList = std::vector<std::unique_ptr<Template::Node>>;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\n");
  return s.substr(b, e - b + 1);
}

// Resolves ".", ".X" or ".X.Y" against data; nullptr when a field is missing.
const Value* Resolve(const Value& data, const std::string& path) {
  if (path == ".") return &data;
  const Value* cur = &data;
  size_t i = 1;
  while (i <= path.size()) {
    size_t dot = path.find('.', i);
    std::string name = path.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    cur = cur->Field(name);
    if (cur == nullptr) return nullptr;
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  return cur;
}

bool ValidPath(const std::string& p) {
  if (p.empty() || p[0] != '.') return false;
  for (char c : p) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
  }
  return true;
}

}  // namespace

Template::Template(const std::string& text) {
  // Parse into a tree with an explicit stack of open blocks.
  std::vector<NodeList*> stack{&nodes_};
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find("{{", i);
    if (open == std::string::npos) {
      auto n = std::make_unique<Node>();
      n->text = text.substr(i);
      stack.back()->push_back(std::move(n));
      break;
    }
    if (open > i) {
      auto n = std::make_unique<Node>();
      n->text = text.substr(i, open - i);
      stack.back()->push_back(std::move(n));
    }
    // Find the closing braces, skipping over a quoted constant.
    size_t j = open + 2;
    bool in_quote = false;
    for (; j + 1 < text.size(); ++j) {
      if (in_quote) {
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
    if (j + 1 >= text.size()) {
      parse_error_ = MakeError("template: unclosed action");
      return;
    }
    const std::string action = Trim(text.substr(open + 2, j - open - 2));
    i = j + 2;
    auto n = std::make_unique<Node>();
    if (action == "end") {
      if (stack.size() == 1) {
        parse_error_ = MakeError("template: unexpected {{end}}");
        return;
      }
      stack.pop_back();
      continue;
    }
    if (!action.empty() && action[0] == '"') {
      if (action.size() < 2 || action.back() != '"') {
        parse_error_ = MakeError("template: bad string constant");
        return;
      }
      n->kind = Node::Const;
      for (size_t k = 1; k + 1 < action.size(); ++k) {
        char c = action[k];
        if (c == '\\' && k + 2 < action.size()) {
          c = action[++k];
          switch (c) {
            case 't': c = '\t'; break;
            case 'n': c = '\n'; break;
            default: break;
          }
        }
        n->text += c;
      }
      stack.back()->push_back(std::move(n));
      continue;
    }
    const auto space = action.find(' ');
    const std::string word = action.substr(0, space);
    if (word == "with" || word == "range" || word == "if") {
      const std::string arg = space == std::string::npos ? "" : Trim(action.substr(space));
      if (!ValidPath(arg)) {
        parse_error_ = MakeError("template: bad argument in {{" + action + "}}");
        return;
      }
      n->kind = word == "with" ? Node::With : word == "range" ? Node::Range : Node::If;
      n->text = arg;
      NodeList* body = &n->body;
      stack.back()->push_back(std::move(n));
      stack.push_back(body);
      continue;
    }
    if (!ValidPath(action)) {
      parse_error_ = MakeError("template: unsupported action {{" + action + "}}");
      return;
    }
    n->kind = Node::Field;
    n->text = action;
    stack.back()->push_back(std::move(n));
  }
  if (!parse_error_ && stack.size() != 1) parse_error_ = MakeError("template: unexpected EOF");
}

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
        if (v == nullptr || v->IsEmpty()) break;
        if (auto err = Exec(n->body, n->kind == Template::Node::With ? *v : data, out)) return err;
        break;
      }
      case Template::Node::Range: {
        const Value* v = Resolve(data, n->text);
        if (v == nullptr || v->IsEmpty()) break;
        const List* list = v->AsList();
        if (list == nullptr) return MakeError("template: range can't iterate over " + v->Text());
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
  if (auto err = Exec(nodes_, data, out)) return err;
  return out;
}

}  // namespace base::tmpl
