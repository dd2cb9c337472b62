// The listing commands' one driver (RunListing) and the page-by-page reading
// it runs (ReadAllPages): the announcement unless in JSON mode; each page
// asked for by the start token of the previous page's next link; a next
// link back to a page already read refused (it would never end); the
// listing bounds (ListingLimit); the progress line; a failure reported the
// one way the listings do; then the JSON document, or "OK" and the text for
// no record, or the command's own rendering of the records.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/cli/app.h"
#include "base/error.h"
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

// What one listing command says, translated. The announcement is made only
// when it is shown (not in JSON mode).
struct Listing {
  std::function<std::string()> announcement;  // "Listing gateways under account … as user …..."
  std::string failed;                         // the failure line ("Failed to list gateways.")
  std::string none;                           // the answer to no record ("No gateways were found.")
  ListingProgress::Message progress;          // the progress line's text for a count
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
  sdk::terminal::KeyValueView table(out);
  pages.ForEach([&](const auto& record) {
    if (record) print(*record, table);
  });
  out.Flush();
}

// The rendering of a listing whose every record is a key/value table of its
// own (PrintRecordTables).
template <class Print>
auto RecordTables(sdk::terminal::UI& ui, Print print) {
  return [&ui, print](const auto& pages) { PrintRecordTables(ui, pages, print); };
}

// Reads every page. Null when all arrived; otherwise the failure has been
// reported (the failure line on standard error, then FAILED and the reason
// on standard output) and its exit error is returned.
base::ErrorPtr ReadAllPages(sdk::terminal::UI& ui, const Listing& listing, const PageFetch& fetch);

// A listing command from its announcement to its output, over a command
// object (its UI, Client and Version): the announcement unless in JSON mode;
// every page (ReadAllPages) asked for by Client->*ask with params, which
// carry the command's Version and the page's start token, keeping the
// `items` member of each page's payload; then ShowUnlessRecords, and
// show(pages) when there are records to print.
template <class Command, class Params, class Operations, class Answer, class Body, class Record, class Show>
base::ErrorPtr RunListing(Command& command, const base::cli::Context& c, const Listing& listing,
                          Params params, base::Result<Answer> (Operations::*ask)(const Params&),
                          models::List<Record> Body::*items, Show show) {
  const bool json = IsJSONMode(c);
  if (!json) command.UI.Say(listing.announcement());
  params.Version = command.Version;
  models::Pages<Record> pages;
  auto fetch = [&](const std::string& start) -> base::Result<PageSeen> {
    params.Start = start;
    auto page = ((*command.Client).*ask)(params);
    if (!page.ok()) return page.error();
    return KeepPage(pages, page->Payload.*items, page->Payload.Next);
  };
  if (base::ErrorPtr err = ReadAllPages(command.UI, listing, fetch)) return err;
  if (auto shown = ShowUnlessRecords(json, pages, command.UI, listing.none)) return *shown;
  show(pages);
  return nullptr;
}

template <class Pages>
std::optional<base::ErrorPtr> ShowUnlessRecords(bool json, const Pages& pages, sdk::terminal::UI& ui,
                                                const std::string& none) {
  if (json) return WriteJSON(EncodeJSON(pages), ui);
  ui.Ok();
  if (pages.empty()) {
    ui.Say(none);
    return base::ErrorPtr();
  }
  return std::nullopt;
}

}  // namespace plugin::utils
