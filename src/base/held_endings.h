// The bookkeeping behind holding off the events that end a console program
// where they arrive as notifications rather than as blockable signals (the
// Windows console's Ctrl-C, Ctrl-Break and close events): while any hold is
// active an event is recorded instead of ending the process, and the end of
// the last hold hands it back so the program can end as the event would have
// ended it. Thread-safe: events arrive on a thread of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace base {

class HeldEndings {
 public:
  // In increasing strength; when several arrive during a hold, the strongest
  // is kept.
  enum class Event { kNone, kInterrupt, kBreak, kClose };

  void Hold();
  // Ends one hold. When it was the last, returns the event recorded meanwhile
  // (and forgets it); kNone otherwise.
  Event Release();
  // An event arrived. True when a hold is active and it was recorded; false
  // when nothing holds it (the event takes its ordinary course).
  bool Arrived(Event event);
  // Waits until no hold is active, at most for limit; true when none is.
  bool WaitReleased(std::chrono::milliseconds limit);

 private:
  std::mutex mu_;
  std::condition_variable released_;
  int holds_ = 0;
  Event recorded_ = Event::kNone;
};

}  // namespace base
