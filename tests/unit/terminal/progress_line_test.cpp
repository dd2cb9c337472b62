// The progress line: nothing before its delay, each text written over the
// last from the start of the line, erased with blanks, never a line the
// terminal would wrap, nothing at all when disabled.
#include "sdk/terminal/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sdk/terminal/stream.h"

namespace {

using std::chrono::milliseconds;
using sdk::terminal::ProgressLine;

struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  ProgressLine::Clock fn() {
    return [this] { return now; };
  }
};

TEST(ProgressLine, ShownAfterTheDelayRewrittenInPlaceAndErased) {
  sdk::terminal::StringWriter out;
  ManualClock clock;
  {
    ProgressLine line(out, true, milliseconds(500), 80, clock.fn());
    line.Update("5 gateways so far…");
    clock.now += milliseconds(499);
    line.Update("10 gateways so far…");
    EXPECT_EQ(out.str(), "") << "nothing before the delay";
    EXPECT_FALSE(line.shown());

    clock.now += milliseconds(1);
    line.Update("15 gateways so far…");
    EXPECT_EQ(out.str(), "\r15 gateways so far…");
    line.Update("100 gateways so far…");
    EXPECT_EQ(out.str(), "\r15 gateways so far…\r100 gateways so far…");
    // A shorter text blanks out the rest of the longer one.
    line.Update("Bisher 5…");
    EXPECT_EQ(out.str(),
              "\r15 gateways so far…\r100 gateways so far…\rBisher 5…" + std::string(20 - 9, ' '));

    out.Take();
    line.Clear();
    EXPECT_EQ(out.str(), "\r" + std::string(9, ' ') + "\r");
    line.Clear();
    EXPECT_EQ(out.str(), "\r" + std::string(9, ' ') + "\r") << "nothing to erase twice";

    out.Take();
    line.Update("20 gateways so far…");
  }
  // Shown again, then erased when it went out of scope.
  EXPECT_EQ(out.str(), "\r20 gateways so far…\r" + std::string(19, ' ') + "\r");
}

TEST(ProgressLine, WideCharactersCountTwoColumnsForTheErase) {
  sdk::terminal::StringWriter out;
  ManualClock clock;
  ProgressLine line(out, true, milliseconds(0), 80, clock.fn());
  line.Update("已获取 5 个网关…");  // 3×2 + 1 + 1 + 1 + 3×2 + 1 columns
  line.Clear();
  EXPECT_EQ(out.str(), "\r已获取 5 个网关…\r" + std::string(16, ' ') + "\r");
}

TEST(ProgressLine, NeverWritesWhenDisabledOrWhenTheTerminalIsTooNarrow) {
  ManualClock clock;
  {
    sdk::terminal::StringWriter out;
    {
      ProgressLine line(out, false, milliseconds(0), 80, clock.fn());
      line.Update("5 gateways so far…");
      line.Clear();
    }
    EXPECT_EQ(out.str(), "");
  }
  {
    // 18 columns would reach the last column of an 18-column terminal and
    // could wrap there: not shown; what was shown before is erased.
    sdk::terminal::StringWriter out;
    ProgressLine line(out, true, milliseconds(0), 18, clock.fn());
    line.Update("5 gateways…");
    line.Update("5 gateways so far…");
    EXPECT_EQ(out.str(), "\r5 gateways…\r" + std::string(11, ' ') + "\r");
    EXPECT_FALSE(line.shown());
  }
}

}  // namespace
