// Walking validated JSON text in place: SkipValue must find the end of every
// string however its escapes fall against the word-at-a-time scan.
#include <gtest/gtest.h>

#include <string>

#include "base/json_reader.h"

namespace base::json {
namespace {

TEST(JsonRaw, SkipValueFindsTheClosingQuoteWhereverEscapesFall) {
  // Every escape kind after 0..20 plain bytes and before 0..9 more: the
  // literal's end is found exactly, and the text after it is never entered.
  const std::string escapes[] = {R"(\")", R"(\\)", R"(\\\")", R"(\\\\)", R"(\u0022)", R"(\n)", R"(\/)"};
  for (size_t before = 0; before <= 20; ++before) {
    for (const auto& escape : escapes) {
      for (size_t after = 0; after <= 9; ++after) {
        const std::string literal = "\"" + std::string(before, 'a') + escape + std::string(after, 'b') + "\"";
        const std::string text = literal + ",\"next\"]";
        ASSERT_TRUE(Validate("[" + text)) << text;
        EXPECT_EQ(raw::SkipValue(text, 0), literal.size()) << text;
      }
    }
  }
}

TEST(JsonRaw, SkipValueOfContainersSkipsBracketsInsideStrings) {
  struct Case {
    std::string value;
    std::string rest;
  };
  const Case cases[] = {
      {R"({"k":"v\"}","n":[1,{"x":"]"}],"e":"\\"})", R"(,1])"},
      {R"(["a\\",["}\"]"],{}])", "]"},
      {R"({"long":")" + std::string(100, 'z') + R"(\\\""})", "]"},
      {R"("")", ",2]"},
      {"true", "]"},
      {"-12.5", " ]"},
  };
  for (const auto& c : cases) {
    const std::string text = c.value + c.rest;
    ASSERT_TRUE(Validate("[" + text)) << text;
    EXPECT_EQ(raw::SkipValue(text, 0), c.value.size()) << text;
    EXPECT_EQ(raw::SkipValue("  " + text, 0), c.value.size() + 2) << text;
  }
}

TEST(JsonRaw, SkipValueStaysInsideTextThatNeverCloses) {
  // Not valid documents, but the walk must still end within the text.
  const std::string cases[] = {"\"abc",          "\"abc\\",    "\"abcdefghijklmn\\",
                               "\"abcdefgh\\\"", "{\"a\":\"b", "[\"]"};
  for (const auto& text : cases) EXPECT_EQ(raw::SkipValue(text, 0), text.size()) << text;
}

TEST(JsonRaw, OuterSpansEndWhereReadingThroughEnds) {
  const std::string docs[] = {
      R"({"first":{"href":"h"},"items":[{"a":"]}"},null,[[]],{}],"e":[],"o":{},"n":1,"s":"{["})",
      R"( [ {"x":[1,2]} , [ ] , "]" , {"y":{"z":{}}} ] )",
      R"({})",
      R"([])",
  };
  for (const auto& doc : docs) {
    raw::OuterSpans outer;
    ASSERT_TRUE(Validate(doc, outer)) << doc;
    const size_t open = raw::SkipSpace(doc, 0);
    const size_t close = raw::SkipValue(doc, open);
    EXPECT_EQ(outer.EndOf(doc.data() + open), doc.data() + close) << doc;
    EXPECT_EQ(raw::SkipValue(doc, open, &outer), close) << doc;
    // Each member or element of the document, with and without the spans.
    size_t pos = raw::SkipSpace(doc, open + 1);
    while (pos < close - 1) {
      if (doc[open] == '{')
        pos = raw::SkipSpace(doc, raw::SkipValue(doc, pos) + 1);  // past the key and colon
      const size_t end = raw::SkipValue(doc, pos);
      EXPECT_EQ(raw::SkipValue(doc, pos, &outer), end) << doc << " at " << pos;
      const bool container = doc[pos] == '{' || doc[pos] == '[';
      EXPECT_EQ(outer.EndOf(doc.data() + pos), container ? doc.data() + end : nullptr)
          << doc << " at " << pos;
      pos = raw::SkipSpace(doc, end);
      if (doc[pos] == ',') pos = raw::SkipSpace(doc, pos + 1);
    }
  }
  // Deeper containers are not recorded.
  const std::string nested = R"({"a":{"b":{"c":1}}})";
  raw::OuterSpans outer;
  ASSERT_TRUE(Validate(nested, outer));
  EXPECT_NE(outer.EndOf(nested.data() + nested.find("{\"b")), nullptr);
  EXPECT_EQ(outer.EndOf(nested.data() + nested.find("{\"c")), nullptr);
}

}  // namespace
}  // namespace base::json
