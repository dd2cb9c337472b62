// Service values in human output: escaped inside, our own colour outside, and
// aligned in tables by what the terminal shows.
#include <gtest/gtest.h>

#include <string>

#include "plugin/utils/utils.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/table.h"

namespace {

using namespace sdk::terminal;

class ShownTest : public ::testing::Test {
 protected:
  void TearDown() override { SetNoColor(saved_); }
  void Colour(bool on) { SetNoColor(!on); }

 private:
  bool saved_ = NoColor();
};

TEST_F(ShownTest, EntityColourWrapsTheEscapedValue) {
  Colour(true);
  // The value's own SGR sequence is shown; ours (cyan, bold, reset) stay.
  EXPECT_EQ(plugin::utils::ShownEntity("gw\x1b[8m"), "\x1b[36;1mgw\\x1b[8m\x1b[0m");
  Colour(false);
  EXPECT_EQ(plugin::utils::ShownEntity("gw\x1b[8m"), "gw\\x1b[8m");
}

TEST_F(ShownTest, EscapedCellsAlignByTheirVisibleForm) {
  Colour(false);
  StringWriter out;
  PrintableTable t(out, {"Name", "Type", "Billing"});
  t.Add({plugin::utils::Shown("a\x1b[2J"), plugin::utils::Shown("\xc2\x9b"), "x"});
  t.Add({plugin::utils::Shown("bad\xff"), "region", "y"});
  t.Print();
  // Column widths: "a\x1b[2J" is 8 columns, "\u009b" 6, "bad" and U+FFFD 4.
  EXPECT_EQ(out.str(),
            "Name       Type     Billing   \n"
            "a\\x1b[2J   \\u009b   x   \n"
            "bad\xef\xbf\xbd       region   y   \n");
}

}  // namespace
