/*
 * Counts nested holds and remembers one event under a single mutex; Release hands the event over
 * when the count reaches zero and wakes WaitReleased.
 */
#include "base/held_endings.h"

namespace base {

void HeldEndings::Hold() {
  std::lock_guard<std::mutex> lock(mu_);
  ++holds_;
}

HeldEndings::Event HeldEndings::Release() {
  Event event = Event::kNone;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A Release without a Hold is ignored, so the count never goes negative.
    if (holds_ == 0) return Event::kNone;
    if (--holds_ > 0) return Event::kNone;
    event = recorded_;
    recorded_ = Event::kNone;
  }
  released_.notify_all();
  return event;
}

bool HeldEndings::Arrived(Event event) {
  std::lock_guard<std::mutex> lock(mu_);
  if (holds_ == 0) return false;
  // Relies on the order of the Event enumerators.
  if (event > recorded_) recorded_ = event;
  return true;
}

bool HeldEndings::WaitReleased(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mu_);
  return released_.wait_for(lock, limit, [this] { return holds_ == 0; });
}

}  // namespace base
