// The page-by-page reading of a listing, the one loop every listing command
// runs: it asks for each page by the start token of the previous page's
// next link, refuses a next link back to a page already read (it would
// never end), stops at the listing bounds (ListingLimit), keeps the progress
// line, and reports a failure the one way the listings do.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "plugin/utils/listing_progress.h"

namespace sdk::terminal {
class UI;
}

namespace plugin::utils {

// What the loop needs of one page: how many records it held (absent ones
// included) and the href of its next link, if any.
struct PageSeen {
  size_t records = 0;
  std::optional<std::string> next;
};

// Asks for the page that starts at the token ("" for the first page) and
// keeps its records; the page's shape, or the error that ended it.
using PageFetch = std::function<base::Result<PageSeen>(const std::string& start)>;

struct Listing {
  std::string failed;               // the listing's own failure line ("Failed to list gateways."), translated
  ListingProgress::Message progress;  // the progress line's text for a count
};

// Reads every page. Null when all arrived; otherwise the failure has been
// reported (the failure line on standard error, then FAILED and the reason
// on standard output) and its exit error is returned.
base::ErrorPtr ReadAllPages(sdk::terminal::UI& ui, const Listing& listing, const PageFetch& fetch);

}  // namespace plugin::utils
