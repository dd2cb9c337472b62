/*
 * Checks that text bound for the terminal comes out with its control and invisible format
 * characters spelled out and its invalid bytes replaced. One table of inputs and results serves
 * two tests, the first running each entry by itself and the second placing it at many offsets in
 * plain text. Another test feeds in every byte value and examines the properties of the output,
 * with no fixed results. The last one ties the escaping to base::StringWidth, because table
 * columns line up only if the measured width is that of the visible form.
 */
#include "base/terminal_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/display_width.h"

namespace {

struct EscapeCase {
  const char* name;
  std::string in;
  std::string out;
};

// Built at the first call and then shared by reference. Some literals are split, as in "\x9b"
// "2J", because a hex escape takes in all hex digits that follow it: unsplit, the 2 would become
// part of the byte.
const std::vector<EscapeCase>& Cases() {
  // An invalid sequence gives one U+FFFD per byte, so the two bytes of a cut-off character give
  // two. A backslash is copied as it is, which means the result cannot be turned back: the four
  // typed characters \x1b and a real ESC come out the same.
  static const std::vector<EscapeCase> cases = {
      {"plain ASCII untouched", "gw-1 available", "gw-1 available"},
      {"empty", "", ""},
      {"valid multibyte untouched", "Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac", "Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac"},
      {"4-byte sequence untouched", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"U+00A0 just past C1 untouched", "\xc2\xa0", "\xc2\xa0"},
      {"U+FFFD itself untouched", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"line feed kept", "a\nb", "a\nb"},
      {"OSC window title with BEL", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"CSI clear screen", "\x1b[2J", "\\x1b[2J"},
      {"SGR colour from outside", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"carriage return", "ok\rbad", "ok\\x0dbad"},
      {"CR LF keeps the LF", "a\r\nb", "a\\x0d\nb"},
      {"tab", "a\tb", "a\\x09b"},
      {"backspace", "abc\b\b", "abc\\x08\\x08"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"unit separator U+001F", "\x1f", "\\x1f"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI U+009B as UTF-8", "\xc2\x9b" "2J", "\\u009b2J"},
      {"C1 first and last", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
      {"raw byte 0x9B is invalid UTF-8", "\x9b" "2J", "\xef\xbf\xbd" "2J"},
      {"invalid bytes, one replacement each", "bad\xff\xfename", "bad\xef\xbf\xbd\xef\xbf\xbdname"},
      {"truncated sequence at the end", "x\xe6\x9d", "x\xef\xbf\xbd\xef\xbf\xbd"},
      {"truncated sequence before ASCII", "\xe6\x9d" "a", "\xef\xbf\xbd\xef\xbf\xbd" "a"},
      {"overlong NUL", "\xc0\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong ESC cannot sneak through", "\xc0\x9b", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"backslash copied", "C:\\x1b", "C:\\x1b"},
      {"right-to-left override", "gw\xe2\x80\xae" "exe.txt", "gw\\u202eexe.txt"},
      {"bidirectional marks", "\xe2\x80\x8e\xe2\x80\x8f", "\\u200e\\u200f"},
      {"embeddings and overrides, first and last", "\xe2\x80\xaa\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202c\\u202d"},
      {"isolates, first and last", "\xe2\x81\xa6" "a" "\xe2\x81\xa9", "\\u2066a\\u2069"},
      {"Arabic letter mark", "a\xd8\x9c" "b", "a\\u061cb"},
      {"zero-width space, non-joiner and joiner", "\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d", "\\u200b\\u200c\\u200d"},
      {"word joiner and invisible operators, first and last", "\xe2\x81\xa0\xe2\x81\xa2\xe2\x81\xa4",
       "\\u2060\\u2062\\u2064"},
      {"byte order mark inside and in front", "\xef\xbb\xbfgw\xef\xbb\xbf", "\\ufeffgw\\ufeff"},
      {"soft hyphen", "ad\xc2\xad" "min", "ad\\u00admin"},
      {"Mongolian vowel separator", "\xe1\xa0\x8e", "\\u180e"},
      {"tag characters, first, a letter and last", "\xf3\xa0\x80\x80\xf3\xa0\x81\x81\xf3\xa0\x81\xbf",
       "\\U000e0000\\U000e0041\\U000e007f"},
      // Their neighbours are ordinary text: hair space, paragraph separator,
      // narrow no-break space, the unassigned U+2065, the deprecated U+206A,
      // U+061B, U+00AC, U+00AE, U+1810, U+FEFC, the unassigned U+E0080 and
      // the variation selector U+E0100.
      {"next to the invisible format characters untouched",
       "\xe2\x80\x8a\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xc2\xac\xc2\xae\xe1\xa0\x90\xef\xbb\xbc"
       "\xf3\xa0\x82\x80\xf3\xa0\x84\x80",
       "\xe2\x80\x8a\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xc2\xac\xc2\xae\xe1\xa0\x90\xef\xbb\xbc"
       "\xf3\xa0\x82\x80\xf3\xa0\x84\x80"},
  };
  return cases;
}

TEST(TerminalEscapeTest, Cases) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::EscapeForTerminal(c.in), c.out);
  }
}

// Plain text is read eight bytes at a time: each case gives the same result
// wherever it falls against those words, with plain text on either side.
TEST(TerminalEscapeTest, SameResultAtEveryOffsetInLongerText) {
  for (const auto& c : Cases()) {
    // Up to 17 bytes in front is more than two whole words, so a case starts at each of the eight
    // places in a word, and with no, one or two full words of plain text before it.
    for (size_t before = 0; before <= 17; ++before) {
      // From nothing up to more than one word behind: a case may end the text, or the scan must
      // find its way back to plain text.
      for (size_t after = 0; after <= 9; ++after) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before) + " before " + std::to_string(after));
        // Letters cannot continue a UTF-8 sequence, so the padding does not complete a case that
        // ends in a truncated one.
        const std::string left(before, 'L'), right(after, 'R');
        EXPECT_EQ(base::EscapeForTerminal(left + c.in + right), left + c.out + right);
        // The second copy starts after an escape and a kept line feed, at another offset than the
        // first.
        EXPECT_EQ(base::EscapeForTerminal(left + c.in + "\n" + c.in + right), left + c.out + "\n" + c.out + right);
      }
    }
  }
}

// Whatever comes in, what goes out holds no control character but the line
// feed and is valid UTF-8, so a table can measure it.
TEST(TerminalEscapeTest, EveryByteValueLeavesNoControlBehind) {
  for (int b = 0; b < 256; ++b) {
    // Behind the lead byte 0xC2, the values 0x80 to 0x9F form the C1 controls and 0xA0 to 0xBF
    // other characters; the rest leave 0xC2 without its continuation byte.
    for (const std::string& in : {std::string(1, static_cast<char>(b)), std::string("\xc2") + static_cast<char>(b)}) {
      const std::string out = base::EscapeForTerminal(in);
      SCOPED_TRACE(b);
      size_t i = 0;
      while (i < out.size()) {
        // DecodeRune moves i on, so the start of the character is kept for the comparison below.
        const size_t at = i;
        const char32_t r = base::DecodeRune(out, i);
        // The value alone does not show whether a replacement character was really written, so its
        // three bytes are compared.
        if (r == 0xFFFD) {
          EXPECT_EQ(out.substr(at, 3), "\xef\xbf\xbd");
          i = at + 3;
        }
        EXPECT_FALSE(r < 0x20 && r != '\n') << "control U+" << std::hex << static_cast<unsigned>(r);
        // DEL and the C1 controls lie next to each other, so one range covers both.
        EXPECT_FALSE(r >= 0x7F && r <= 0x9F) << "control U+" << std::hex << static_cast<unsigned>(r);
      }
    }
  }
}

// ESC [2J is four bytes on input and seven columns on output: four for \x1b and three for [2J. An
// escape that was counted as zero columns, as its invisible original might be, would shift the
// rest of a table row.
TEST(TerminalEscapeTest, WidthOfTheEscapedFormIsItsLength) {
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("\x1b[2J"), false), 7u);         // \x1b[2J
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("\xc2\x9b"), false), 6u);         // \u009b
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("\xe2\x80\xae"), false), 6u);     // \u202e
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("\xe2\x80\x8b"), false), 6u);     // \u200b, not zero
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("\xf3\xa0\x81\x81"), false), 10u); // \U000e0041
  EXPECT_EQ(base::StringWidth(base::EscapeForTerminal("a\xff" "b"), false), 3u);        // a U+FFFD b
}

}  // namespace
