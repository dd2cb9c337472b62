/*
 * Checks the base64 encoders and decoders for the standard and the URL-safe alphabet against fixed
 * pairs, by round trips, and with malformed text. Both alphabets pad with equals signs, and
 * decoding is strict: it returns an error instead of skipping or repairing input.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace {

using namespace base::base64;

TEST(Base64, EncodesWithPaddingInBothAlphabets) {
  struct Case {
    std::string data, std, url;
  };
  // The last row tells the alphabets apart: the bytes fb ff bf split into the six-bit values 62,
  // 63, 62, 63, the only two values the alphabets write differently.
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg=="},
      {"fo", "Zm8=", "Zm8="},
      {"foo", "Zm9v", "Zm9v"},
      {"cf:", "Y2Y6", "Y2Y6"},
      {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StdEncode(c.data), c.std) << c.data;
    EXPECT_EQ(URLEncode(c.data), c.url) << c.data;
    auto s = StdDecode(c.std);
    ASSERT_TRUE(s.ok()) << c.std;
    EXPECT_EQ(*s, c.data);
    auto u = URLDecode(c.url);
    ASSERT_TRUE(u.ok()) << c.url;
    EXPECT_EQ(*u, c.data);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The lengths 0, 37, 74 and so on up to 222 leave remainders 0, 1 and 2 when divided by 3, so no
  // padding, two signs and one sign all occur.
  for (size_t n = 0; n <= all.size(); n += 37) {
    const std::string data = all.substr(0, n);
    EXPECT_EQ(*StdDecode(StdEncode(data)), data);
    EXPECT_EQ(*URLDecode(URLEncode(data)), data);
  }
}

TEST(Base64, StrictDecodingRejectsMalformedInput) {
  struct Case {
    std::string text;
    bool url;
    const char* why;
  };
  const Case cases[] = {
      {"Zg", false, "missing padding"},
      {"Zm9vY", true, "length leaves remainder 1"},
      {"Zm9=v", false, "data after padding"},
      {"Z===", false, "padding too early"},
      {"Zg==Zg==", false, "padding inside the text"},
      {"-_-_", false, "URL-safe characters in the standard alphabet"},
      {"+/+/", true, "standard characters in the URL-safe alphabet"},
      {"Zm9v\n", false, "line break"},
      {"Zm 9", false, "blank"},
  };
  for (const auto& c : cases) {
    auto r = c.url ? URLDecode(c.text) : StdDecode(c.text);
    EXPECT_FALSE(r.ok()) << c.why;
    if (!r.ok()) {
      EXPECT_NE(r.error()->Message().find("illegal base64 data at input byte"), std::string::npos);
    }
  }
}

}  // namespace
