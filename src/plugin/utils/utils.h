// What every resource command shares: the failure path, JSON output, the
// paging token, the display form of creation times, the flag readers and the
// account of a CRN.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/cli/app.h"
#include "base/error.h"
#include "base/json_writer.h"
#include "models/date_time.h"
#include "sdk/i18n/i18n.h"
#include "sdk/terminal/ui.h"

namespace sdk::plugin {
class PluginContext;
}

namespace plugin::utils {

// "FAILED" (red) and the message on standard output, a trace line, and an
// exit error with status 1 and an empty message.
base::ErrorPtr FailWithError(const std::string& message, sdk::terminal::UI& ui);
// FailWithError with the error's text, or the time-out text for a time-out.
base::ErrorPtr FailGotError(const base::ErrorPtr& err, sdk::terminal::UI& ui);

// Writes an already encoded JSON document (four-space indentation) to the
// UI's writer, without a final line feed. A failed write is traced and
// reported as an exit error with status 1. DEL and the C1 controls (U+0080
// to U+009F), which JSON lets stand as they are, are written as \u escapes:
// a terminal the document is printed on could act on them (U+009B is a
// one-character CSI), and escaped they read back the same.
base::ErrorPtr WriteJSON(const std::string& encoded, sdk::terminal::UI& ui);
// The document with those characters escaped.
std::string EscapeTerminalControls(std::string_view encoded);

// The start token of the next page taken from the next link's href; empty
// when there is no link, no href, no start parameter, or the href does not parse.
std::string GetNext(const std::optional<std::string>& href);

// How far a paged listing goes. A service that answers every page with a
// next link (a fresh start token each time) would otherwise be asked for
// pages without end while the records pile up in memory; both bounds are
// far beyond any account's listing.
inline constexpr size_t kMaxListingPages = 10000;
inline constexpr size_t kMaxListingRecords = 500000;

// Counts the pages and records of one listing against those bounds.
class ListingLimit {
 public:
  // Counts a page of `records` items (absent items included: they are held
  // too); `more` is whether its next link asks for another page. Returns the
  // failure once the listing holds more than kMaxListingRecords records, or
  // has read kMaxListingPages pages and is asked for another.
  base::ErrorPtr Count(size_t records, bool more);

 private:
  size_t pages_ = 0;
  size_t records_ = 0;
};

// The display form of a creation time in the local zone; "-" for the epoch.
std::string HumanizeDate(const std::string& timestamp);
// The same for a record's date-time: HumanizeDate of its written form.
std::string HumanizeDate(const models::DateTime& created);
// That text held by the object, the usual form (a time in UTC with a
// four-digit year) in a buffer of its own rather than on the heap; the view
// lasts as long as the object.
class HumanDate {
 public:
  static constexpr size_t kSize = 32;

  explicit HumanDate(const models::DateTime& created);
  HumanDate(const HumanDate&) = delete;
  HumanDate& operator=(const HumanDate&) = delete;
  std::string_view view() const { return size_ != 0 ? std::string_view(buf_, size_) : std::string_view(other_); }

 private:
  char buf_[kSize];
  size_t size_ = 0;  // in buf_; 0: the text is other_
  std::string other_;
};

std::string GetNetworkId(const base::cli::Context& c);
std::string GetResourceGroupID(const base::cli::Context& c);
base::Result<std::string> GetNetworkType(const base::cli::Context& c);
base::Result<std::string> GetLocation(const base::cli::Context& c);
base::Result<std::string> GetName(const base::cli::Context& c);
// Absent when --routing is not given; true for global, false for local.
base::Result<std::optional<bool>> GetRouting(const base::cli::Context& c);

// The account identifier between ":a/" and the next ":" of a CRN.
base::Result<std::string> GetAccountIDFromCrn(const std::string& crn);

// A value from outside the program (a service record's field, an error text,
// an identifier) as human output shows it: control characters but the line
// feed in visible form and invalid UTF-8 replaced (base/terminal_escape.h).
// JSON output needs none of this; the JSON writer escapes on its own.
std::string Shown(const std::string& value);
// Shown in the entity colour, for the values of announcements.
std::string ShownEntity(const std::string& value);

// Whether the output flag is given (any value selects JSON).
bool IsJSONMode(const base::cli::Context& c);

// The values of an announcement: AccountName (the current account's name),
// Username (the user's e-mail) and the given identifiers (such as
// GatewayID), all as ShownEntity.
sdk::i18n::Args Who(sdk::plugin::PluginContext& context, const sdk::i18n::Args& identifiers = {});

// A record (or anything with Encode(Writer&)) as a JSON document indented by
// four spaces, for WriteJSON.
template <class R>
std::string EncodeJSON(const R& record) {
  base::json::Writer w("    ");
  record.Encode(w);
  return w.Take();
}

// How a command that the service answers with one record ends: the failure
// (FailGotError), else the record as JSON, else "OK" and the command's own
// view of it.
template <class Answer, class Show>
base::ErrorPtr ShowAnswer(const base::Result<Answer>& result, bool json, sdk::terminal::UI& ui, Show show) {
  if (!result.ok()) return FailGotError(result.error(), ui);
  if (json) return WriteJSON(EncodeJSON(result->Payload), ui);
  ui.Ok();
  show(result->Payload);
  return nullptr;
}

}  // namespace plugin::utils
