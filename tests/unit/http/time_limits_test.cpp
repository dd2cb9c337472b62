// The bounds of a transfer as both transports' loops keep them: which one
// ran out first, and how long the loop may wait otherwise.
#include "base/http/time_limits.h"

#include <gtest/gtest.h>

namespace base::http {
namespace {

TEST(CheckBounds, WhichBoundRunsOutAndHowLongToWait) {
  struct Case {
    const char* name;
    LoopBounds bounds;
    TransferClock clock;
    Bound ran_out;
    long long wait_ms;  // when none ran out
  };
  const Case cases[] = {
      {"none kept", {}, {.now_ms = 5000, .connecting = true}, Bound::kNone, 1000},
      {"overall left", {.overall_ms = 3000}, {.now_ms = 2500}, Bound::kNone, 500},
      {"overall out", {.overall_ms = 3000}, {.now_ms = 3000}, Bound::kOverall, 0},
      {"connect runs only while connecting", {.connect_ms = 100}, {.now_ms = 200}, Bound::kNone, 1000},
      {"connect out", {.connect_ms = 100}, {.now_ms = 200, .connecting = true}, Bound::kConnect, 0},
      {"handshake from the connection", {.tls_handshake_ms = 300},
       {.now_ms = 350, .connecting = true, .handshake_from_ms = 100}, Bound::kNone, 50},
      {"handshake out", {.tls_handshake_ms = 300}, {.now_ms = 400, .connecting = true, .handshake_from_ms = 100},
       Bound::kHandshake, 0},
      {"idle waits for the request", {.idle_ms = 10}, {.now_ms = 900}, Bound::kNone, 1000},
      {"idle from the last byte", {.idle_ms = 500}, {.now_ms = 900, .heard_at_ms = 600}, Bound::kNone, 200},
      {"idle out", {.idle_ms = 500}, {.now_ms = 1100, .heard_at_ms = 600}, Bound::kIdle, 0},
      {"the shortest wait wins", {.connect_ms = 700, .overall_ms = 900}, {.now_ms = 100, .connecting = true},
       Bound::kNone, 600},
      {"overall before connect", {.connect_ms = 100, .overall_ms = 100}, {.now_ms = 100, .connecting = true},
       Bound::kOverall, 0},
      {"idle before connect", {.connect_ms = 100, .idle_ms = 50},
       {.now_ms = 100, .connecting = true, .heard_at_ms = 10}, Bound::kIdle, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundCheck check = CheckBounds(c.bounds, c.clock, 1000);
    EXPECT_EQ(check.ran_out, c.ran_out);
    if (c.ran_out == Bound::kNone) {
      EXPECT_EQ(check.wait_ms, c.wait_ms);
    }
  }
}

TEST(ConnectBoundComesFirst, UnlessTheOverallBoundIsShorter) {
  using std::chrono::seconds;
  EXPECT_TRUE(ConnectBoundComesFirst({.connect_timeout = seconds(5), .timeout = seconds(0)}));
  EXPECT_TRUE(ConnectBoundComesFirst({.connect_timeout = seconds(5), .timeout = seconds(6)}));
  EXPECT_FALSE(ConnectBoundComesFirst({.connect_timeout = seconds(5), .timeout = seconds(5)}));
  EXPECT_FALSE(ConnectBoundComesFirst({.connect_timeout = seconds(5), .timeout = seconds(2)}));
}

}  // namespace
}  // namespace base::http
