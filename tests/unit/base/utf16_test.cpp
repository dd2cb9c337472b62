// UTF-8 and UTF-16 for the console: texts written and read in pieces.
#include "base/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text in every width of UTF-8: ASCII, two, three and four bytes.
const std::string kMixed = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80z";  // a é 日 😀 z
// Five characters: 11 bytes in UTF-8 and 6 units in UTF-16, where the last but one takes a
// surrogate pair. Both encodings therefore have places where a cut splits a character.
const std::u16string kMixed16 = u"a\u00e9\u65e5\U0001F600z";

TEST(Utf16Test, WholeTextsBothWays) {
  base::Utf8ToUtf16 to16;
  EXPECT_EQ(to16.Convert(kMixed), kMixed16);
  EXPECT_FALSE(to16.Pending());
  base::Utf16ToUtf8 to8;
  EXPECT_EQ(to8.Convert(kMixed16), kMixed);
  // Finish has nothing to give up, because the text ended on a whole character.
  EXPECT_EQ(to8.Finish(), "");
}

TEST(Utf16Test, ACharacterCutBetweenPiecesIsCompletedByTheNext) {
  // With cut 2 the first piece is "a" and the lead byte of the next character: "a" comes out and
  // the byte waits for the second piece.
  for (size_t cut = 0; cut <= kMixed.size(); ++cut) {
    base::Utf8ToUtf16 to16;
    std::u16string got = to16.Convert(kMixed.substr(0, cut));
    got += to16.Convert(kMixed.substr(cut));
    EXPECT_EQ(got, kMixed16) << cut;
    EXPECT_FALSE(to16.Pending()) << cut;
  }
  // Cut 4 falls between the two surrogates, so the high one must be held and no replacement
  // character written for it.
  for (size_t cut = 0; cut <= kMixed16.size(); ++cut) {
    base::Utf16ToUtf8 to8;
    std::string got = to8.Convert(kMixed16.substr(0, cut));
    got += to8.Convert(kMixed16.substr(cut));
    EXPECT_EQ(got, kMixed) << cut;
  }
  // Byte by byte.
  base::Utf8ToUtf16 to16;
  std::u16string got;
  for (char c : kMixed) got += to16.Convert(std::string(1, c));
  EXPECT_EQ(got, kMixed16);
}

TEST(Utf16Test, InvalidInputBecomesReplacementCharacters) {
  // Each rejected byte gives its own U+FFFD, so the three bytes of an encoded surrogate give
  // three. An ASCII byte after a lead byte is not swallowed: \xc3z keeps its z.
  const struct {
    const char* name;
    std::string in;
    std::u16string want;
  } to16[] = {
      {"stray continuation byte", "a\x80z", u"a\ufffdz"},
      {"lead byte followed by ASCII", "\xc3z", u"\ufffdz"},
      {"overlong form", "\xc0\xaf", u"\ufffd\ufffd"},
      {"encoded surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"byte never in UTF-8", "\xff", u"\ufffd"},
  };
  for (const auto& c : to16) {
    base::Utf8ToUtf16 conv;
    std::u16string got = conv.Convert(c.in);
    // Collects what Convert held back, so a case may end inside a character.
    got += conv.Finish();
    EXPECT_EQ(got, c.want) << c.name;
  }
  // A text that ends inside a character: held, then given up at the end.
  base::Utf8ToUtf16 conv;
  // The two bytes are the start of a three-byte character, which may still be completed.
  EXPECT_EQ(conv.Convert("ok\xe6\x97"), u"ok");
  EXPECT_TRUE(conv.Pending());
  // One replacement for each of the two held bytes.
  EXPECT_EQ(conv.Finish(), u"\ufffd\ufffd");
  // Finish leaves no held bytes, so the same converter can take a new text.
  EXPECT_EQ(conv.Convert("x"), u"x");

  // In the case of two high surrogates the first is replaced and the second still pairs with the
  // low one after it, so an error costs one unit and not the following character.
  const struct {
    const char* name;
    std::u16string in;
    std::string want;
  } to8[] = {
      {"lone low surrogate", u"a\xdc00z", "a\xef\xbf\xbdz"},
      {"high surrogate followed by a letter", u"\xd83dz", "\xef\xbf\xbdz"},
      {"two high surrogates", u"\xd83d\xd83d\xde00", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {"high surrogate at the end", u"a\xd83d", "a\xef\xbf\xbd"},
  };
  for (const auto& c : to8) {
    base::Utf16ToUtf8 conv8;
    std::string got = conv8.Convert(c.in);
    got += conv8.Finish();
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// Holds valid text only, since it is converted in both directions and a replaced byte would not
// come back.
struct WholeTextCase {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// The one-shot forms used at Win32 calls (paths, environment variables).
TEST(Utf16Test, WholeTextFormsAgreeWithTheStreams) {
  const WholeTextCase cases[] = {
      {"empty", "", u""},
      {"mixed widths", kMixed, kMixed16},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(base::ToUtf8(c.utf16), c.utf8);
  }
  // Nothing is held back at the end of a whole text.
  EXPECT_EQ(base::ToUtf16("x\xE6\x97"), u"x\uFFFD\uFFFD");
  // A high surrogate at the end has no partner to wait for.
  EXPECT_EQ(base::ToUtf8(u"x" + std::u16string(1, char16_t{0xD800})), "x\xEF\xBF\xBD");
}

// Forward slashes become backslashes and existing backslashes stay, so mixed paths come out
// uniform and //server turns into the \\server form of a network path. Letters outside ASCII are
// converted along the way.
TEST(Utf16Test, WindowsPathsUseTheSystemSeparator) {
  EXPECT_EQ(base::ToWindowsPath("C:\\Users\\demo/.skyloom/config.json"), u"C:\\Users\\demo\\.skyloom\\config.json");
  EXPECT_EQ(base::ToWindowsPath("//server/share/d"), u"\\\\server\\share\\d");
  EXPECT_EQ(base::ToWindowsPath("C:\\Users\\Jos\xC3\xA9/x"), u"C:\\Users\\Jos\u00E9\\x");
  EXPECT_EQ(base::ToWindowsPath("relative/dir"), u"relative\\dir");
}

}  // namespace
