/*
 * Supplies the two things that end a paged listing: the token read from a next link, where empty
 * means stop, and the running bounds.
 */
#include <string>

#include "base/url.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"

namespace plugin::utils {

std::string GetNext(const std::optional<std::string>& href) {
  if (!href) return "";
  auto u = base::url::Parse(*href);
  if (!u.ok()) return "";
  const auto values = base::url::ParseQuery(u->raw_query);
  auto it = values.find("start");
  // Of several start parameters the first counts.
  if (it == values.end() || it->second.empty()) return "";
  return it->second.front();
}

base::ErrorPtr ListingLimit::Count(size_t records, bool more) {
  ++pages_;
  records_ += records;
  // Exactly 500000 records pass and 500001 fail. Page 10000 passes when it is the last and fails
  // when another is to follow.
  if (records_ <= kMaxListingRecords && !(more && pages_ >= kMaxListingPages)) return nullptr;
  return base::MakeError(plugin::i18n::T(
      "The service sent more than a listing may hold ({{.MaxPages}} pages or {{.MaxRecords}} records); "
      "the listing was stopped after {{.Pages}} pages and {{.Records}} records.",
      {{"MaxPages", std::to_string(kMaxListingPages)},
       {"MaxRecords", std::to_string(kMaxListingRecords)},
       {"Pages", std::to_string(pages_)},
       {"Records", std::to_string(records_)}}));
}

}  // namespace plugin::utils
