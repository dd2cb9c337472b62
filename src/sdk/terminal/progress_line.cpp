#include "sdk/terminal/progress_line.h"

#include <utility>

#include "base/display_width.h"
#include "sdk/terminal/console.h"

namespace sdk::terminal {

ProgressLine::ProgressLine(Writer& out, bool enabled, std::chrono::milliseconds delay, int columns, Clock now)
    : out_(out),
      enabled_(enabled),
      columns_(columns),
      now_(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); })) {
  show_from_ = now_() + delay;
}

ProgressLine::~ProgressLine() { Clear(); }

bool ProgressLine::OnTerminal(int fd) { return console::IsTerminal(fd); }

void ProgressLine::Update(const std::string& text) {
  if (!Due()) return;
  const size_t width = base::StringWidth(text);
  const int columns = columns_ > 0 ? columns_ : console::Columns(out_.Fd());
  // A line as wide as the terminal may wrap, and could then not be erased.
  if (width == 0 || (columns > 0 && width >= static_cast<size_t>(columns))) {
    Clear();
    return;
  }
  std::string line = "\r" + text;
  // The rest of a longer earlier text is blanked out.
  if (width < width_) line.append(width_ - width, ' ');
  width_ = width;
  out_.Write(line);
}

void ProgressLine::Clear() {
  if (width_ == 0) return;
  std::string blank = "\r";
  blank.append(width_, ' ');
  blank += '\r';
  width_ = 0;
  out_.Write(blank);
}

}  // namespace sdk::terminal
