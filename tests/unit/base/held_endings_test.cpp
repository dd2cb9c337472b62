// Ending events held while a file is replaced: recorded during a hold, handed
// back at the end of the last one.
#include "base/held_endings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using Event = base::HeldEndings::Event;
using namespace std::chrono_literals;

TEST(HeldEndingsTest, EventsTakeTheirCourseUnlessHeld) {
  base::HeldEndings e;
  EXPECT_FALSE(e.Arrived(Event::kInterrupt));  // nothing holds it
  EXPECT_EQ(e.Release(), Event::kNone);        // a release without a hold is harmless

  e.Hold();
  EXPECT_TRUE(e.Arrived(Event::kInterrupt));
  EXPECT_EQ(e.Release(), Event::kInterrupt);
  // Handed back once: the next hold starts clean.
  e.Hold();
  EXPECT_EQ(e.Release(), Event::kNone);
  EXPECT_FALSE(e.Arrived(Event::kInterrupt));
}

TEST(HeldEndingsTest, NestedHoldsHandTheStrongestEventToTheLastRelease) {
  base::HeldEndings e;
  e.Hold();
  e.Hold();
  EXPECT_TRUE(e.Arrived(Event::kClose));
  EXPECT_TRUE(e.Arrived(Event::kInterrupt));  // weaker: the close stays
  EXPECT_EQ(e.Release(), Event::kNone);       // the outer hold is still active
  EXPECT_TRUE(e.Arrived(Event::kBreak));
  EXPECT_EQ(e.Release(), Event::kClose);
}

TEST(HeldEndingsTest, AWaitingCloseEndsWithTheLastHoldOrItsLimit) {
  base::HeldEndings e;
  e.Hold();
  ASSERT_TRUE(e.Arrived(Event::kClose));
  // The handler's thread waits; the hold ends meanwhile on another.
  auto waited = std::async(std::launch::async, [&] { return e.WaitReleased(10s); });
  EXPECT_EQ(waited.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(e.Release(), Event::kClose);
  EXPECT_TRUE(waited.get());

  e.Hold();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(e.WaitReleased(100ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  e.Release();
  EXPECT_TRUE(e.WaitReleased(0ms));
}

}  // namespace
