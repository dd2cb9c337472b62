// Lists of records as the service sends them: the list itself may be absent
// (key missing or null) and so may each item (a null element). Absent lists
// are written as null, absent items as null.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/json_writer.h"

namespace models {

template <class T>
using Items = std::vector<std::optional<T>>;

template <class T>
using List = std::optional<Items<T>>;

// The items of a list; an absent list has none.
template <class T>
const Items<T>& ItemsOf(const List<T>& list) {
  static const Items<T> kNone;
  return list ? *list : kNone;
}

// Writes the items as a JSON array, absent items as null.
template <class T>
void EncodeArray(base::json::Writer& w, const Items<T>& items) {
  w.BeginArray();
  for (const auto& item : items) {
    if (item) {
      item->Encode(w);
    } else {
      w.Null();
    }
  }
  w.EndArray();
}

// Writes plain records (for example the list a command gathered) as a JSON
// array.
template <class T>
void EncodeArray(base::json::Writer& w, const std::vector<T>& records) {
  w.BeginArray();
  for (const auto& r : records) r.Encode(w);
  w.EndArray();
}

// Writes the list, null when absent.
template <class T>
void EncodeList(base::json::Writer& w, const List<T>& list) {
  if (list) {
    EncodeArray(w, *list);
  } else {
    w.Null();
  }
}

// The items of a paged listing, gathered page by page. Each page's items stay
// where the page's decoder put them, so a long listing never copies a record
// and never moves the ones it already holds.
template <class T>
class Pages {
 public:
  // Takes the page's items (the list is left empty).
  void Add(List<T>& page) {
    if (!page || page->empty()) return;
    pages_.push_back(std::move(*page));
    page->clear();
  }
  // No items at all (a page of null items is not empty).
  bool empty() const { return pages_.empty(); }
  // f(const std::optional<T>&) for every item, in the order received.
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& page : pages_) {
      for (const auto& item : page) f(item);
    }
  }
  // Writes every item of every page as one JSON array, absent items as null.
  void Encode(base::json::Writer& w) const {
    w.BeginArray();
    ForEach([&w](const std::optional<T>& item) {
      if (item) {
        item->Encode(w);
      } else {
        w.Null();
      }
    });
    w.EndArray();
  }

 private:
  std::vector<Items<T>> pages_;
};

}  // namespace models
