/*
 * Checks how texts are wrapped in SGR colour sequences and how Decolorize strips them again. Both
 * depend on a process-wide no-colour switch, so the fixture saves it before each test and puts it
 * back afterwards.
 */
#include "sdk/terminal/color.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace sdk::terminal;

class ColorTest : public ::testing::Test {
 protected:
  void TearDown() override { SetNoColor(saved_); }

 private:
  // Initialised while the fixture is constructed, before the test body can call SetNoColor.
  bool saved_ = NoColor();
};

TEST_F(ColorTest, HelpersWrapInTheirSgrSequence) {
  SetNoColor(false);
  struct Case {
    const char* name;
    std::function<std::string(std::string_view)> helper;
    std::string sgr;
  };
  const Case cases[] = {
      {"HeaderColor", HeaderColor, "1"},
      {"CommandColor", CommandColor, "33;1"},
      {"FailureColor", FailureColor, "31;1"},
      {"SuccessColor", SuccessColor, "32;1"},
      {"EntityNameColor", EntityNameColor, "36;1"},
      {"PromptColor", PromptColor, "36;1"},
      {"TableContentHeaderColor", TableContentHeaderColor, "36;1"},
      {"WarningColor", WarningColor, "35;1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.helper("50% FAILED"), "\x1b[" + c.sgr + "m50% FAILED\x1b[0m") << c.name;
    // The switch is read at each call, so the same helper must now return its text bare; it is
    // turned off again for the next case.
    SetNoColor(true);
    EXPECT_EQ(c.helper("50% FAILED"), "50% FAILED") << c.name;
    SetNoColor(false);
  }
  EXPECT_EQ(Colorize("", kRedBold), "\x1b[31;1m\x1b[0m");
  EXPECT_EQ(Colorize("x", Color{"4"}), "\x1b[4mx\x1b[0m");
}

TEST_F(ColorTest, Decolorize) {
  struct Case {
    std::string in;
    std::string want;
  };
  // At most two parameters of at most two digits are recognised: 31;1 goes, while 38;5;1 and 123
  // stay.
  const Case cases[] = {
      {"\x1b[31;1mFAILED\x1b[0m", "FAILED"},
      {"\x1b[mplain\x1b[K", "plain"},
      {"\x1b[1|x", "x"},
      {"a\x1b[36;1m\x1b[0mb", "ab"},
      {"\x1b[38;5;1mthree parameters", "\x1b[38;5;1mthree parameters"},
      {"\x1b[123mlong parameter", "\x1b[123mlong parameter"},
      {"\x1b]0;title\x07", "\x1b]0;title\x07"},
      {"no sequences", "no sequences"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decolorize(c.in), c.want) << c.in;
}

}  // namespace
