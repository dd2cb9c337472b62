// The colour sequences of the colour helpers as console attributes: what a
// console without sequence support shows of the program's output.
#include "base/sgr_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::sgr::Attributes;
using base::sgr::Step;
using base::sgr::Text;
using base::sgr::Translator;

// Translates the pieces in turn and joins adjacent texts, so that the result
// does not depend on where the pieces were cut.
std::vector<Step> TranslatePieces(uint16_t initial, const std::vector<std::string>& pieces) {
  // One translator takes the pieces in order, because the current attributes and a sequence held
  // back at the end of one piece have to carry over to the next.
  Translator t(initial);
  std::vector<Step> out;
  for (const std::string& piece : pieces) {
    for (Step& s : t.Translate(piece)) {
      // Joins text with text and nothing else: "a" followed by "b" becomes one Text("ab"), while
      // two attribute steps in a row stay two, as the case with empty coloured text expects.
      if (s.kind == Step::Kind::kText && !out.empty() && out.back().kind == Step::Kind::kText) {
        out.back().text += s.text;
      } else {
        out.push_back(std::move(s));
      }
    }
  }
  return out;
}

// Grey on black, the console's usual start; white on blue, a customised one.
constexpr uint16_t kGrey = 0x07;
// The low four bits are the foreground and the next four the background, so 0x17 is white (7) on
// blue (1).
constexpr uint16_t kWhiteOnBlue = 0x17;

// The expected values follow from the console's bits: blue 1, green 2, red 4, intensity 8. Red
// bold on a black background is 0x04 + 0x08 = 0x0C; on blue the background bits stay and it is
// 0x1C. A reset goes back to the initial value, not to a fixed grey.
TEST(SgrAttributesTest, HelperSequencesBecomeAttributesAndTheResetRestoresTheStart) {
  const struct {
    const char* name;
    uint16_t initial;
    std::string text;
    std::vector<Step> want;
  } cases[] = {
      {"plain text passes", kGrey, "OK\n", {Text("OK\n")}},
      {"failure: red bold",
       kGrey,
       "\x1b[31;1mFAILED\x1b[0m\n",
       {Attributes(0x0C), Text("FAILED"), Attributes(kGrey), Text("\n")}},
      {"success: green bold",
       kGrey,
       "\x1b[32;1mOK\x1b[0m",
       {Attributes(0x0A), Text("OK"), Attributes(kGrey)}},
      {"command: yellow bold", kGrey, "\x1b[33;1mx\x1b[0m", {Attributes(0x0E), Text("x"), Attributes(kGrey)}},
      {"entity: cyan bold", kGrey, "\x1b[36;1mx\x1b[0m", {Attributes(0x0B), Text("x"), Attributes(kGrey)}},
      {"warning: magenta bold",
       kGrey,
       "\x1b[35;1mx\x1b[0m",
       {Attributes(0x0D), Text("x"), Attributes(kGrey)}},
      {"header: bold keeps the colour",
       kGrey,
       "\x1b[1mName\x1b[0m",
       {Attributes(0x0F), Text("Name"), Attributes(kGrey)}},
      {"bold before the colour",
       kGrey,
       "\x1b[1;31mx\x1b[0m",
       {Attributes(0x0C), Text("x"), Attributes(kGrey)}},
      {"background kept under a colour, restored by the reset",
       kWhiteOnBlue,
       "a\x1b[31;1mb\x1b[0mc",
       {Text("a"), Attributes(0x1C), Text("b"), Attributes(kWhiteOnBlue), Text("c")}},
      {"empty parameter list is a reset",
       kGrey,
       "\x1b[32mx\x1b[m",
       {Attributes(0x02), Text("x"), Attributes(kGrey)}},
      {"reset at the start changes nothing", kGrey, "\x1b[0mx", {Text("x")}},
      {"empty coloured text", kGrey, "\x1b[31;1m\x1b[0m", {Attributes(0x0C), Attributes(kGrey)}},
      {"bright colours and backgrounds",
       kGrey,
       "\x1b[94;41mx\x1b[49;39mx",
       {Attributes(0x49), Text("x"), Attributes(0x0F), Text("x")}},
      {"normal intensity",
       kGrey,
       "\x1b[1;32mx\x1b[22mx",
       {Attributes(0x0A), Text("x"), Attributes(0x02), Text("x")}},
      {"unknown parameters ignored", kGrey, "\x1b[4;31mx", {Attributes(0x04), Text("x")}},
      {"erase-line sequence dropped", kGrey, "a\x1b[Kb", {Text("ab")}},
      {"other control sequence dropped", kGrey, "a\x1b[2Jb", {Text("ab")}},
      {"ESC not starting a sequence is text", kGrey, "a\x1b(b", {Text("a\x1b(b")}},
      {"malformed sequence is text", kGrey, "a\x1b[31\x01m", {Text("a\x1b[31\x01m")}},
      {"UTF-8 text untouched",
       kGrey,
       "\x1b[36;1m\xe6\x97\xa5\xe6\x9c\xac\x1b[0m",
       {Attributes(0x0B), Text("\xe6\x97\xa5\xe6\x9c\xac"), Attributes(kGrey)}},
  };
  for (const auto& c : cases) {
    // The text goes in as a single piece here, so a failure points at the translation and not at
    // the handling of cuts.
    EXPECT_EQ(TranslatePieces(c.initial, {c.text}), c.want) << c.name;
  }
}

TEST(SgrAttributesTest, ASequenceCutBetweenWritesIsCompletedByTheNext) {
  // Holds text, two-parameter and one-parameter sequences, resets and a dropped erase-line at the
  // very end, so the cuts below fall inside and beside each of these.
  const std::string text = "list \x1b[31;1mFAILED\x1b[0m\n\x1b[1mName\x1b[0m \x1b[K";
  const std::vector<Step> whole = TranslatePieces(kGrey, {text});
  // Every cut into two pieces, and one byte at a time.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    // The first and last cut leave one piece empty, which must add no step and disturb nothing.
    EXPECT_EQ(TranslatePieces(kGrey, {text.substr(0, cut), text.substr(cut)}), whole) << cut;
  }
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(TranslatePieces(kGrey, bytes), whole);

  // Held back until the rest arrives; nothing of it shows as text meanwhile.
  Translator t(kGrey);
  // The complete part comes out at once, and the five bytes from ESC on are held.
  EXPECT_EQ(t.Translate("a\x1b[31"), std::vector<Step>{Text("a")});
  EXPECT_TRUE(t.Pending());
  // Joined with the held bytes this reads 31;1, so one attribute step comes out before the text.
  EXPECT_EQ(t.Translate(";1mb"), (std::vector<Step>{Attributes(0x0C), Text("b")}));
  EXPECT_FALSE(t.Pending());
  // Without a reset the last attributes stay current.
  EXPECT_EQ(t.Current(), 0x0C);
}

TEST(SgrAttributesTest, AnUnfinishedSequenceLongerThanAnyOfOursIsText) {
  // Two bytes of introducer plus kLongestSequence digits exceed the limit, and no final byte
  // follows. Without such a limit the translator would hold back output for as long as digits kept
  // coming.
  const std::string junk = "\x1b[" + std::string(Translator::kLongestSequence, '1');
  Translator t(kGrey);
  const auto steps = t.Translate(junk);
  // Stops the test here on a wrong count, because the next line reads the first step.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], Text(junk));
  EXPECT_FALSE(t.Pending());
}

}  // namespace
