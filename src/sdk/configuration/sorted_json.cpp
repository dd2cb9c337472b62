#include "sdk/configuration/sorted_json.h"

#include <algorithm>
#include <vector>

namespace sdk::configuration {

void WriteSorted(base::json::Writer& w, const base::json::Value& v) {
  using T = base::json::Value::value_t;
  switch (v.type()) {
    case T::object: {
      // Several members may share a key only in a document being built; the
      // stable sort keeps their order, as the last one is what a reader sees.
      std::vector<const std::pair<const std::string, base::json::Value>*> members;
      members.reserve(v.size());
      for (const auto& m : v.get_ref<const base::json::Value::object_t&>()) members.push_back(&m);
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
    default: w.Null(); return;
  }
}

std::string MarshalIndentSorted(const base::json::Value& v) {
  base::json::Writer w("  ");
  WriteSorted(w, v);
  return w.Take();
}

}  // namespace sdk::configuration
