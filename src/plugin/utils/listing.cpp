/*
 * Walks a listing from the empty token until a page yields no further one. The fetch callback
 * keeps the records; the loop sees only counts and links.
 */
#include "plugin/utils/listing.h"

#include <set>

#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/ui.h"

namespace plugin::utils {

using plugin::i18n::T;

base::ErrorPtr ReadAllPages(sdk::terminal::UI& ui, const Listing& listing, const PageFetch& fetch) {
  std::set<std::string> asked;  // start tokens already asked for
  ListingLimit limit;
  ListingProgress progress(listing.progress);
  // The progress line is erased first, since the failure line goes to standard error too.
  auto fail = [&](const base::ErrorPtr& err) {
    progress.Done();
    ui.Failed(listing.failed);
    return FailGotError(err, ui);
  };
  size_t received = 0;
  std::string token;
  do {
    auto page = fetch(token);
    if (!page.ok()) return fail(page.error());
    received += page->records;
    // Inserted before the next token is looked up, so a page that links to itself is caught at
    // once.
    asked.insert(token);
    token = GetNext(page->next);
    if (!token.empty() && asked.count(token) != 0) {
      return fail(base::MakeError(T("The service sent the paging token {{.Token}} again.", {{"Token", token}})));
    }
    if (base::ErrorPtr err = limit.Count(page->records, !token.empty())) return fail(err);
    progress.PageArrived(received, !token.empty());
  } while (!token.empty());
  progress.Done();
  return nullptr;
}

}  // namespace plugin::utils
