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
#include "base/json_writer.h"
#include "models/list.h"
#include "plugin/utils/listing_progress.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/table.h"
#include "sdk/terminal/ui.h"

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

// Keeps one page's items (a service list's items member) in pages and says
// what the loop needs of the page; next is the page's next link, if any.
template <class Pages, class Items, class Next>
PageSeen KeepPage(Pages& pages, Items& items, const Next& next) {
  const size_t records = models::ItemsOf(items).size();
  pages.Add(items);
  return PageSeen{records, next ? next->Href : std::nullopt};
}

// After the last page: in JSON mode every record as one document (the
// listing's result); otherwise "OK", then `none` when there is no record
// (the result: success). Nothing when the caller is to print the records.
template <class Pages>
std::optional<base::ErrorPtr> ShowUnlessRecords(bool json, const Pages& pages, sdk::terminal::UI& ui,
                                                const std::string& none);

// Every record of pages as its own key/value table (print(record, table)
// adds its rows), written in one piece.
template <class Pages, class Print>
void PrintRecordTables(sdk::terminal::UI& ui, Pages& pages, Print print) {
  sdk::terminal::BufferedWriter out(ui.Writer());
  sdk::terminal::PrintableTable table(out, {"", ""});
  pages.ForEach([&](const auto& record) {
    if (record) print(*record, table);
  });
  out.Flush();
}

// Reads every page. Null when all arrived; otherwise the failure has been
// reported (the failure line on standard error, then FAILED and the reason
// on standard output) and its exit error is returned.
base::ErrorPtr ReadAllPages(sdk::terminal::UI& ui, const Listing& listing, const PageFetch& fetch);

template <class Pages>
std::optional<base::ErrorPtr> ShowUnlessRecords(bool json, const Pages& pages, sdk::terminal::UI& ui,
                                                const std::string& none) {
  if (json) {
    base::json::Writer w("    ");
    pages.Encode(w);
    return WriteJSON(w.Take(), ui);
  }
  ui.Ok();
  if (pages.empty()) {
    ui.Say(none);
    return base::ErrorPtr();
  }
  return std::nullopt;
}

}  // namespace plugin::utils
