// One line of progress on a terminal: written once a task has run for a
// while (a task done sooner never shows it, so nothing flickers), rewritten
// in place as the task advances, and erased before anything else is written.
//
//   sdk::terminal::ProgressLine line(sdk::terminal::ErrOutput(), ProgressLine::OnTerminal(2));
//   line.Update("150 records so far…");  // shown only after the delay
//   line.Clear();                        // before the next output; also on destruction
//
// It only ever returns to the start of the line and overwrites it, with no
// cursor movement or erase sequence, so any terminal understands it. A text
// as wide as the terminal or wider is not shown, since a wrapped line could
// not be erased.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "sdk/terminal/stream.h"

namespace sdk::terminal {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::milliseconds kDefaultDelay{500};

  // enabled false: every call does nothing. columns: the terminal's width,
  // 0 = ask the terminal behind out (unknown: no limit). now: null for the
  // steady clock. The delay counts from construction.
  ProgressLine(Writer& out, bool enabled, std::chrono::milliseconds delay = kDefaultDelay, int columns = 0,
               Clock now = nullptr);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows text in place of what is shown, once the delay has passed.
  void Update(const std::string& text);
  // Erases the line when one is shown; the cursor is back at its start.
  void Clear();

  bool shown() const { return width_ > 0; }
  // Whether Update would show a text now (enabled, and the delay passed).
  bool Due() const { return enabled_ && now_() >= show_from_; }

  // Whether the descriptor is a terminal.
  static bool OnTerminal(int fd);

 private:
  Writer& out_;
  bool enabled_;
  std::chrono::steady_clock::time_point show_from_;
  int columns_;
  Clock now_;
  size_t width_ = 0;  // display width of the text shown, 0 = none
};

}  // namespace sdk::terminal
