// The emulator's text codings and paging tokens, in process.
#include <gtest/gtest.h>

#include "codec.h"
#include "paging.h"

namespace {

// Each row is checked in four directions: encoding to both alphabets, and one Base64Decode that
// must take padded standard text and unpadded URL text alike.
TEST(Codec, Base64BothAlphabetsRoundTrip) {
  const struct {
    std::string bytes;
    std::string standard;
    std::string url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
  };
  // The last row is built to hit the two characters that differ: fb ff bf splits into the six-bit
  // values 62, 63, 62, 63, hence +/+/ and -_-_.
  for (const auto& c : cases) {
    EXPECT_EQ(emulator::Base64Encode(c.bytes), c.standard);
    EXPECT_EQ(emulator::Base64UrlEncode(c.bytes), c.url);
    EXPECT_EQ(emulator::Base64Decode(c.standard), c.bytes);
    EXPECT_EQ(emulator::Base64Decode(c.url), c.bytes);
  }
  // Four characters give three bytes; a fifth alone carries six bits, too few for another byte.
  EXPECT_FALSE(emulator::Base64Decode("Zm9vY").has_value()) << "a length of 4n+1 cannot be base64";
  EXPECT_FALSE(emulator::Base64Decode("Zm9v!").has_value());
}

// The flag decides whether a plus sign becomes a space; %2F is decoded either way.
TEST(Codec, PercentDecodingRefusesBrokenEscapes) {
  EXPECT_EQ(emulator::PercentDecode("a%2Fb+c", true), "a/b c");
  EXPECT_EQ(emulator::PercentDecode("a%2Fb+c", false), "a/b+c");
  for (const char* bad : {"%", "%2", "%zz", "a%4"}) EXPECT_FALSE(emulator::PercentDecode(bad, true)) << bad;
  EXPECT_EQ(emulator::PercentEncode("a b/c=d~"), "a%20b%2Fc%3Dd~");
}

TEST(Codec, QueriesKeepOrderAndEmptyValues) {
  // The empty piece between the two ampersands yields no pair, while a bare name yields a pair
  // with an empty value.
  const auto q = emulator::ParseQuery("limit=0&start=&version=2020-03-31&&flag");
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (emulator::Pairs{{"limit", "0"}, {"start", ""}, {"version", "2020-03-31"}, {"flag", ""}}));
  // A present but empty value is distinct from an absent name, which gives no value at all.
  EXPECT_EQ(emulator::FirstValue(*q, "start"), "");
  EXPECT_FALSE(emulator::FirstValue(*q, "missing"));
}

TEST(PageTokens, StartTokensRoundTripAndForgeriesFail) {
  for (const uint64_t seq : {1ull, 3ull, 12345678901ull}) EXPECT_EQ(emulator::DecodeStart(emulator::EncodeStart(seq)), seq);
  for (const char* bad : {"", "seq:3", "c2VxOg==", "c2VxOi0x", "c2VxOjB4MQ=="}) {  // "", plain, "seq:", "seq:-1", "seq:0x1"
    EXPECT_FALSE(emulator::DecodeStart(bad)) << bad;
  }
}

// begin and end are indexes into seqs, with end exclusive, while next is a sequence number. Start
// 5 is not in the list, so the page begins at index 2 (record 6), takes 6 and 8, and names 10 as
// next. Start 11 lies past the last record and gives the empty slice 5 to 5.
TEST(PageTokens, SlicesStartAtTheFirstRecordAtOrAfterTheToken) {
  const std::vector<uint64_t> seqs = {2, 4, 6, 8, 10};
  const struct {
    uint64_t start;
    int64_t limit;
    size_t begin, end;
    std::optional<uint64_t> next;
  } cases[] = {
      {0, 2, 0, 2, 6}, {6, 2, 2, 4, 10}, {5, 2, 2, 4, 10}, {10, 2, 4, 5, std::nullopt}, {11, 2, 5, 5, std::nullopt},
      {0, 5, 0, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto s = emulator::SlicePage(seqs, {c.limit, c.start});
    EXPECT_EQ(s.begin, c.begin) << c.start;
    EXPECT_EQ(s.end, c.end) << c.start;
    EXPECT_EQ(s.next_seq, c.next) << c.start;
  }
}

}  // namespace
