// What the list pages of the service share: the first and next links, and
// the rules for limit, total_count and the list of items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"
#include "models/list.h"
#include "models/validation.h"

namespace models::bodies {

// A link to another page of a list. Tag gives the record's name (kName) and
// the path of the link in failure texts (kPath, e.g. "getLocationsOK.next").
template <class Tag>
struct PageLink {
  static constexpr std::string_view kName = Tag::kName;

  std::optional<std::string> Href;  // written as null when absent

  void Encode(base::json::Writer& w) const {
    w.BeginObject().Key("href");
    if (Href) {
      w.String(*Href);
    } else {
      w.Null();
    }
    w.EndObject();
  }
  void DecodeFields(ObjectReader& r) { r.OptionalText("href", Href); }
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // href required, then an http(s) URL.
  base::ErrorPtr Validate() const {
    const std::string path = std::string(Tag::kPath) + ".href";
    Failures f;
    if (!Href) {
      f.Add(validate::Required(path, kInBody));
    } else {
      f.Add(validate::Pattern(path, kInBody, *Href, kPatternURL));
    }
    return f.Result();
  }

  friend bool operator==(const PageLink&, const PageLink&) = default;
};

// The target of a page link that may be absent (a page's first or next):
// absent when the link or its href is.
template <class Tag>
std::optional<std::string> HrefOf(const std::optional<PageLink<Tag>>& link) {
  if (!link) return std::nullopt;
  return link->Href;
}

// limit, when not 0, between 1 and 100; path is e.g. "getLocationsOK.limit".
base::ErrorPtr ValidateLimit(std::string_view path, int64_t limit);

// total_count, when present, at least 0.
base::ErrorPtr ValidateTotalCount(std::string_view path, const std::optional<int64_t>& total_count);

// Each present item by its own rules; the first failing item's failure ends
// the check. When required_path is not empty the list must be present (an
// empty list is fine), else "<required_path> in body is required".
template <class T>
base::ErrorPtr ValidateItems(const List<T>& list, std::string_view required_path) {
  if (!list) return required_path.empty() ? nullptr : validate::Required(required_path, kInBody);
  for (const auto& item : *list) {
    if (!item) continue;
    if (auto err = item->Validate()) return err;
  }
  return nullptr;
}

}  // namespace models::bodies
