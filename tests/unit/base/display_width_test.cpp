/*
 * Checks how many terminal columns a UTF-8 string takes, how single code points are decoded, and
 * which locales and code pages switch on East Asian mode. That mode matters for ambiguous
 * characters, which take one column outside it and two inside it. Width and decoding are linked
 * through malformed input, which decodes to U+FFFD.
 */
#include "base/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WidthCase {
  const char* name;
  std::string text;
  size_t narrow;  // width outside East Asian mode
  size_t east;    // width in East Asian mode
};

TEST(DisplayWidthTest, Widths) {
  // Texts are spelled as bytes so that they do not depend on the source encoding. The NUL row
  // needs an explicit length, and the mixed row is split into two literals because the e after
  // \xad would be read as another hex digit. The invalid byte takes two columns in East Asian mode
  // because it is measured as U+FFFD, itself an ambiguous character.
  const WidthCase cases[] = {
      {"ascii", "Location", 8, 8},
      {"empty", "", 0, 0},
      {"nul", std::string(1, '\0'), 0, 0},
      {"C0 control", "\x01", 1, 1},
      {"delete", "\x7f", 1, 1},
      {"C1 control", "\xc2\x85", 1, 1},
      {"wide U+4E2D", "\xe4\xb8\xad", 2, 2},
      {"e with combining acute U+0301", "e\xcc\x81", 1, 1},
      {"first and last combining range", "\xcc\x80\xf3\xa0\x87\xaf", 0, 0},
      {"just past the first combining range", "\xcd\xb0", 1, 1},
      {"Hangul medial vowel U+1160", "\xe1\x85\xa0", 0, 0},
      {"Hangul initial U+115F", "\xe1\x85\x9f", 2, 2},
      {"zero width space U+200B", "\xe2\x80\x8b", 0, 0},
      {"U+303F is narrow in the wide block", "\xe3\x80\xbf", 1, 1},
      {"ideographic space U+3000", "\xe3\x80\x80", 2, 2},
      {"angle brackets U+2329 U+232A", "\xe2\x8c\xa9\xe2\x8c\xaa", 4, 4},
      {"Hangul syllable U+AC00", "\xea\xb0\x80", 2, 2},
      {"full-width A U+FF21", "\xef\xbc\xa1", 2, 2},
      {"half-width katakana U+FF61", "\xef\xbd\xa1", 1, 1},
      {"plane 2 U+20000", "\xf0\xa0\x80\x80", 2, 2},
      {"ambiguous e acute U+00E9", "\xc3\xa9", 1, 2},
      {"ambiguous Greek alpha U+03B1", "\xce\xb1", 1, 2},
      {"ambiguous box drawing U+2500", "\xe2\x94\x80", 1, 2},
      {"combining wins over ambiguous", "\xcc\x81", 0, 0},
      {"not ambiguous U+00E7", "\xc3\xa7", 1, 1},
      {"invalid byte counts one", "\xff", 1, 2},
      {"mixed", "a\xe4\xb8\xad" "e\xcc\x81", 4, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::StringWidth(c.text, false), c.narrow) << c.name;
    EXPECT_EQ(base::StringWidth(c.text, true), c.east) << c.name << " (East Asian)";
    // ASCII is measured eight bytes at a time: the same width wherever the
    // text falls against those words, with ASCII on either side.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after = 0; after <= 9; ++after) {
        // The text appears twice, once between the fillers and once at the very end. For the wide
        // U+4E2D with 3 before and 2 after, the width is 3 + 2 + 2 * 2 = 9.
        const std::string text = std::string(before, 'x') + c.text + std::string(after, 'y') + c.text;
        EXPECT_EQ(base::StringWidth(text, false), before + after + 2 * c.narrow) << c.name << " " << before << "+" << after;
        EXPECT_EQ(base::StringWidth(text, true), before + after + 2 * c.east) << c.name << " " << before << "+" << after;
      }
    }
  }
}

TEST(DisplayWidthTest, DecodeRuneRejectsMalformedSequences) {
  struct Dec {
    std::string text;
    char32_t rune;
    size_t length;
  };
  // Malformed input gives U+FFFD and moves on by one byte only, however many bytes are bad. A
  // caller looping over a string therefore makes progress, and a valid character right after a bad
  // byte is not swallowed.
  const Dec cases[] = {
      {"A", U'A', 1},
      {"\xe4\xb8\xad", U'\u4e2d', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xc0\xaf", 0xFFFD, 1},          // overlong
      {"\xed\xa0\x80", 0xFFFD, 1},      // surrogate
      {"\xf4\x90\x80\x80", 0xFFFD, 1},  // beyond U+10FFFF
      {"\xe4\xb8", 0xFFFD, 1},          // truncated
      {"\x80", 0xFFFD, 1},              // stray continuation
  };
  for (const auto& c : cases) {
    // Passed by reference: it is the start position going in and the position after the rune
    // coming out, so from 0 it equals the length consumed.
    size_t i = 0;
    EXPECT_EQ(base::DecodeRune(c.text, i), c.rune) << c.text;
    EXPECT_EQ(i, c.length) << c.text;
  }
}

TEST(DisplayWidthTest, EastAsianModeRules) {
  // The language at the front decides; territory and charset may be absent, as in plain ja. A lone
  // j is not enough.
  for (const char* on : {"ja_JP.UTF-8", "ko_KR.eucKR", "zh_CN.GB18030", "zh_TW", "ja"}) {
    EXPECT_TRUE(base::EastAsianLocale(on)) << on;
  }
  for (const char* off : {"en_US.UTF-8", "C", "POSIX", "", "de_DE", "j"}) {
    EXPECT_FALSE(base::EastAsianLocale(off)) << off;
  }
  // Code page 65001 is UTF-8, which says nothing about the language, so it does not switch the
  // mode on.
  for (unsigned cp : {932u, 936u, 949u, 950u, 51932u}) EXPECT_TRUE(base::EastAsianCodePage(cp)) << cp;
  for (unsigned cp : {437u, 850u, 1252u, 65001u, 0u}) EXPECT_FALSE(base::EastAsianCodePage(cp)) << cp;
}

}  // namespace
