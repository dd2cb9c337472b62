// UTF-8 <-> UTF-16 at the Win32 boundary (files, environment, console),
// built and run on every system.
#include "base/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf16Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16Test, BothDirectionsAgreeOnValidText) {
  const Utf16Case cases[] = {
      {"empty", "", u""},
      {"ascii", "C:/Users/demo/.skyloom", u"C:/Users/demo/.skyloom"},
      {"two-byte", "Jos\xC3\xA9", u"Jos\u00E9"},
      {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(base::Utf16ToUtf8(c.utf16), c.utf8);
  }
}

TEST(Utf16Test, InvalidInputBecomesReplacementCharacters) {
  // One U+FFFD per byte that starts no valid sequence: a lone continuation
  // byte, a sequence cut short, an overlong form, an encoded surrogate.
  EXPECT_EQ(base::Utf8ToUtf16("a\x80z"), u"a\uFFFDz");
  EXPECT_EQ(base::Utf8ToUtf16("\xE6\x97"), u"\uFFFD\uFFFD");
  EXPECT_EQ(base::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(base::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  // Unpaired surrogates from the system (a file name Windows allows).
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(base::Utf16ToUtf8(u"x" + std::u16string(1, char16_t{0xDC00})), "x\xEF\xBF\xBD");
  // A high surrogate followed by another high one: both unpaired.
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string{char16_t{0xD83D}, char16_t{0xD83D}}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16Test, WindowsPathsUseTheSystemSeparator) {
  EXPECT_EQ(base::ToWindowsPath("C:\\Users\\demo/.skyloom/config.json"), u"C:\\Users\\demo\\.skyloom\\config.json");
  EXPECT_EQ(base::ToWindowsPath("//server/share/d"), u"\\\\server\\share\\d");
  EXPECT_EQ(base::ToWindowsPath("C:\\Users\\Jos\xC3\xA9/x"), u"C:\\Users\\Jos\u00E9\\x");
  EXPECT_EQ(base::ToWindowsPath("relative/dir"), u"relative\\dir");
}

}  // namespace
