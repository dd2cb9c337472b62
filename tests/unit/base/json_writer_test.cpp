#include "base/json_writer.h"

#include <gtest/gtest.h>

namespace {

using base::json::Writer;

TEST(JsonWriter, CompactKeepsMemberOrderAndWritesNullAndEmptyLists) {
  Writer w;
  w.BeginObject().Key("b").Int(1).Key("a").Null().Key("l").BeginArray().EndArray().Key("o").BeginObject().EndObject();
  w.EndObject();
  EXPECT_EQ(w.str(), R"({"b":1,"a":null,"l":[],"o":{}})");
}

TEST(JsonWriter, IndentedLayout) {
  struct Case {
    std::string indent;
    std::string want;
  };
  for (const auto& c : {Case{"  ", "{\n  \"k\": [\n    1,\n    true\n  ],\n  \"e\": []\n}"},
                        Case{"    ", "{\n    \"k\": [\n        1,\n        true\n    ],\n    \"e\": []\n}"}}) {
    Writer w(c.indent);
    w.BeginObject().Key("k").BeginArray().Int(1).Bool(true).EndArray().Key("e").BeginArray().EndArray().EndObject();
    EXPECT_EQ(w.str(), c.want);
  }
  Writer empty("    ");
  empty.BeginArray().EndArray();
  EXPECT_EQ(empty.str(), "[]");
}

TEST(JsonWriter, EscapesLikeTheHostAndServiceEncoders) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"<a&b>", R"("\u003ca\u0026b\u003e")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"caf\xc3\xa9 \xe4\xb8\xad", "\"caf\xc3\xa9 \xe4\xb8\xad\""},
      {"bad\xff", R"("bad\ufffd")"},
      {"\xc3", R"("\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // a UTF-16 surrogate is not valid UTF-8
      {"\x7f", "\"\x7f\""},
      // Plain runs on either side of each escape, and none at all.
      {"", R"("")"},
      {"just plain text, 100% ASCII", R"("just plain text, 100% ASCII")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"x\x7f" "y<z\"\xc3\xa9" "end", "\"x\x7f" "y\\u003cz\\\"\xc3\xa9" "end\""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::json::Quote(c.in), c.want) << c.in;
}

TEST(JsonWriter, NumbersInShortestForm) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {{100, "100"},  {1.5, "1.5"},       {-0.25, "-0.25"},     {1e21, "1e+21"},
                        {1e20, "100000000000000000000"}, {1e-7, "1e-7"}, {0.000001, "0.000001"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(base::json::FormatNumber(c.v), c.want);
}

}  // namespace
