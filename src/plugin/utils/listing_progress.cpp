/*
 * Decides when the running count is drawn and when it is erased, leaving the delay and the drawing
 * to the ProgressLine it holds.
 */
#include "plugin/utils/listing_progress.h"

#include <utility>

#include "sdk/trace/printer.h"

namespace plugin::utils {

ListingProgress::ListingProgress(Message message)
    : ListingProgress(std::move(message), sdk::terminal::ErrOutput(), Wanted(),
                      sdk::terminal::ProgressLine::kDefaultDelay) {}

ListingProgress::ListingProgress(Message message, sdk::terminal::Writer& err, bool enabled,
                                 std::chrono::milliseconds delay, int columns)
    : message_(std::move(message)), line_(err, enabled, delay, columns) {}

bool ListingProgress::Wanted() {
  // Trace entries would land in the middle of the line.
  return sdk::terminal::ProgressLine::OnTerminal(sdk::terminal::ErrOutput().Fd()) && !sdk::trace::Logger()->OnTerminal();
}

// A listing of one page draws nothing, as its only call comes with more false.
void ListingProgress::PageArrived(size_t so_far, bool more) {
  if (!more) {
    line_.Clear();
    return;
  }
  // The message is built only when the line is due.
  if (line_.Due()) line_.Update(message_(so_far));
}

}  // namespace plugin::utils
