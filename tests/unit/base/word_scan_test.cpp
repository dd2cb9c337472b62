#include "base/word_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Eight bytes each. Several put a flagged byte right before (in memory) a
// byte that a borrow out of it turns into a spurious flag, so that a word
// scanned in the wrong byte order finds the wrong byte.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      std::string("abcdefgh"),
      std::string("abcdefg\x1b", 8),
      std::string("\x1b" "abcdefg", 8),
      std::string("ab\0 \x20xyz", 8),
      std::string("abc\x7f" "defg", 8),
      std::string("abcd\xc3\xa9" "fg", 8),
      std::string("\x00\x20\x20\x20\x20\x20\x20\x20", 8),
      std::string("\x20\x20\x20\x20\x20\x20\x00\x20", 8),
      std::string("\x20\x20\x20\x20\x20\x20\x20\x1f", 8),
      std::string("\x01\x01\x01\x01\x01\x01\x01\x01", 8),
      std::string("\x21\x7e\x21\x7e\x80\x7f\x00\x1f", 8),
      std::string("\"abc\\def", 8),
      std::string("abc\\d\"ef", 8),
  };
  return words;
}

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The word that a machine of byte order `order` loads from the bytes of w.
uint64_t LoadedOn(std::endian order, const std::string& w) {
  uint64_t x = 0;
  for (size_t i = 0; i < 8; ++i) {
    const uint64_t byte = static_cast<unsigned char>(w[i]);
    x |= byte << (order == std::endian::little ? 8 * i : 8 * (7 - i));
  }
  return x;
}

template <class Test>
size_t FirstIndex(const std::string& w, Test test) {
  for (size_t i = 0; i < 8; ++i) {
    if (test(static_cast<unsigned char>(w[i]))) return i;
  }
  return 8;
}

size_t ScanFirst(uint64_t flags) { return flags == 0 ? 8 : base::word::FirstFlagged(flags); }

template <std::endian order>
void ExpectScansMatchBytes() {
  using namespace base::word;
  for (const std::string& w : Words()) {
    SCOPED_TRACE(testing::PrintToString(w));
    const uint64_t x = InScanOrder<order>(LoadedOn(order, w));
    EXPECT_EQ(ScanFirst(NotPrintableAscii(x)), FirstIndex(w, [](unsigned char c) { return !Printable(c); }));
    EXPECT_EQ(ScanFirst(NonAscii(x)), FirstIndex(w, [](unsigned char c) { return c >= 0x80; }));
    EXPECT_EQ(ScanFirst(Below(x, 0x20)), FirstIndex(w, [](unsigned char c) { return c < 0x20; }));
    EXPECT_EQ(ScanFirst(Equal(x, '"') | Equal(x, '\\')),
              FirstIndex(w, [](unsigned char c) { return c == '"' || c == '\\'; }));
  }
}

// Both byte orders on whatever machine runs the test: the word a big-endian
// machine loads, turned into scan order, finds the same first byte as a
// little-endian one.
TEST(WordScan, FirstFlaggedByteIsTheFirstInMemoryInEitherByteOrder) {
  ExpectScansMatchBytes<std::endian::little>();
  ExpectScansMatchBytes<std::endian::big>();
}

// This machine's own load gives the first byte lowest.
TEST(WordScan, LoadPutsTheFirstByteLowest) {
  for (const std::string& w : Words()) {
    EXPECT_EQ(base::word::Load(w.data()), LoadedOn(std::endian::little, w)) << testing::PrintToString(w);
  }
}

// The whole-text test, at every length up to a few words and with one
// byte of every kind that is not printable ASCII at every place: the words
// it loads, overlapping at the end, see every byte.
TEST(WordScan, AllPrintableAsciiSeesEveryByte) {
  const unsigned char others[] = {0x00, 0x0a, 0x1f, 0x7f, 0x80, 0x9b, 0xa0, 0xc3, 0xff};
  for (size_t n = 0; n <= 41; ++n) {
    std::string text(n, ' ');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(0x20 + (i * 7) % 0x5f);  // 0x20-0x7e
    EXPECT_TRUE(base::word::AllPrintableAscii(text.data(), n)) << n;
    for (size_t k = 0; k < n; ++k) {
      for (const unsigned char c : others) {
        std::string bad = text;
        bad[k] = static_cast<char>(c);
        EXPECT_FALSE(base::word::AllPrintableAscii(bad.data(), n)) << n << " " << k << " " << int{c};
      }
      // The edges of the printable range.
      for (const unsigned char c : {0x20, 0x7e}) {
        std::string edge = text;
        edge[k] = static_cast<char>(c);
        EXPECT_TRUE(base::word::AllPrintableAscii(edge.data(), n)) << n << " " << k << " " << int{c};
      }
    }
  }
}

}  // namespace
