#include "sdk/configuration/sorted_json.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sdk::configuration {
namespace {

using Value = base::json::Value;

// Builds the document from the parser's events, keeping the text of every
// number the parser could only hold as a double.
class NumberTextKeepingBuilder {
 public:
  bool null() { return Add(Value(nullptr)); }
  bool boolean(bool b) { return Add(Value(b)); }
  bool number_integer(Value::number_integer_t v) { return Add(Value(v)); }
  bool number_unsigned(Value::number_unsigned_t v) { return Add(Value(v)); }
  bool number_float(Value::number_float_t /*v*/, const Value::string_t& text) {
    return Add(Value::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberTextSubtype));
  }
  bool string(Value::string_t& s) { return Add(Value(std::move(s))); }
  bool binary(Value::binary_t& b) { return Add(Value::binary(std::move(b))); }
  bool start_object(std::size_t) { return Open(Value::object()); }
  bool key(Value::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Value::array()); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

  Value Take() { return std::move(root_); }

 private:
  // Puts v where the parser stands. A container still open grows only by
  // its own members, so the pointers to the open containers stay valid.
  Value* Place(Value v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    Value& slot = top[key_];  // a repeated key: the later member wins
    slot = std::move(v);
    return &slot;
  }
  bool Add(Value v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Value container) {
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Value root_;
  std::vector<Value*> open_;
  std::string key_;
};

}  // namespace

base::Result<Value> ParseForRewrite(std::string_view bytes) {
  // The checks and error texts of every read (nesting bound, NUL bytes).
  auto checked = base::json::Parse(bytes);
  if (!checked) return checked.error();
  NumberTextKeepingBuilder builder;
  if (!Value::sax_parse(bytes.begin(), bytes.end(), &builder)) {
    return base::MakeError("invalid JSON: the document could not be read again");
  }
  return builder.Take();
}

void WriteSorted(base::json::Writer& w, const Value& v) {
  using T = Value::value_t;
  switch (v.type()) {
    case T::object: {
      // Several members may share a key only in a document being built; the
      // stable sort keeps their order, as the last one is what a reader sees.
      std::vector<const std::pair<const std::string, Value>*> members;
      members.reserve(v.size());
      for (const auto& m : v.get_ref<const Value::object_t&>()) members.push_back(&m);
      std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      w.BeginObject();
      for (const auto* m : members) {
        w.Key(m->first);
        WriteSorted(w, m->second);
      }
      w.EndObject();
      return;
    }
    case T::array:
      w.BeginArray();
      for (const auto& e : v) WriteSorted(w, e);
      w.EndArray();
      return;
    case T::string: w.String(v.get_ref<const std::string&>()); return;
    case T::boolean: w.Bool(v.get<bool>()); return;
    case T::number_integer: w.Int(v.get<int64_t>()); return;
    case T::number_unsigned: w.Uint(v.get<uint64_t>()); return;
    case T::number_float: w.Double(v.get<double>()); return;
    case T::binary: {
      const auto& b = v.get_binary();
      if (b.has_subtype() && b.subtype() == kNumberTextSubtype) {
        w.Raw(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        return;
      }
      w.Null();
      return;
    }
    default: w.Null(); return;
  }
}

std::string MarshalIndentSorted(const Value& v) {
  base::json::Writer w("  ");
  WriteSorted(w, v);
  return w.Take();
}

}  // namespace sdk::configuration
