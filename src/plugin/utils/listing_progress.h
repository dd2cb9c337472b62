// The count of records a listing of several pages has received so far, as
// one line on standard error that is rewritten as pages arrive: only when
// standard error is a terminal and the trace does not write to it, only once
// the listing has run about half a second, and erased before the listing's
// result or failure is written.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "sdk/terminal/progress_line.h"
#include "sdk/terminal/stream.h"

namespace plugin::utils {

class ListingProgress {
 public:
  // The line's text for a count of records, already translated.
  using Message = std::function<std::string(size_t)>;

  // On the process's standard error, when that is a terminal that the trace
  // does not write to.
  explicit ListingProgress(Message message);
  // On the given writer, shown when enabled, after the given delay.
  ListingProgress(Message message, sdk::terminal::Writer& err, bool enabled, std::chrono::milliseconds delay,
                  int columns = 0);

  // After each page: the records received in all, and whether another page
  // is to be asked for. The last page erases the line.
  void PageArrived(size_t so_far, bool more);
  // Erases the line; call before writing anything else.
  void Done() { line_.Clear(); }

  // Standard error is a terminal and the trace does not go there.
  static bool Wanted();

 private:
  Message message_;
  sdk::terminal::ProgressLine line_;
};

}  // namespace plugin::utils
