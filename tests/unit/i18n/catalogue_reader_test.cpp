// The catalogue reader's direct scan against the general JSON parser: the
// same entries for everything the scan accepts, and every input the scan
// does not recognise left to the parser.
#include "sdk/i18n/catalogue_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using sdk::i18n::CatalogueEntries;
using sdk::i18n::ParseCatalogue;
using sdk::i18n::ReadCatalogue;
using sdk::i18n::ScanCatalogue;

TEST(CatalogueReader, ScanAndParserAgreeOnEveryShippedCatalogue) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(OX_SOURCE_DIR) / "resources/i18n")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    CatalogueEntries scanned;
    EXPECT_TRUE(ScanCatalogue(ss.str(), scanned)) << entry.path();  // the fast path serves the shipped files
    auto parsed = ParseCatalogue(ss.str());
    ASSERT_TRUE(parsed) << parsed.error()->Message();
    EXPECT_EQ(scanned, *parsed) << entry.path();
  }
  EXPECT_EQ(files, 20u);
}

TEST(CatalogueReader, TrickyInputs) {
  const struct {
    std::string json;
    bool scanned;  // recognised by the scan
    bool valid;    // a catalogue at all
    CatalogueEntries want;
  } cases[] = {
      {R"([])", true, true, {}},
      {" [ {\"translation\" : \"b\" ,\"id\":\"a\"} ]\n", true, true, {{"a", "b"}}},
      {R"([{"id":"q\"\\\/\b\f\n\r\t","translation":"x"}])", true, true, {{"q\"\\/\b\f\n\r\t", "x"}}},
      {R"([{"id":"\u00e9\u4e2d\ud83d\ude00","translation":"é中😀"}])", true, true, {{"é中😀", "é中😀"}}},
      {R"([{"id":"a","translation":null}])", false, true, {{"a", ""}}},
      {R"([{"id":"a"}])", false, true, {{"a", ""}}},
      {R"([{"id":"a","translation":"b","extra":"c"}])", false, true, {{"a", "b"}}},
      {R"([{"id":"a","id":"b","translation":"c"}])", false, true, {{"b", "c"}}},
      {R"([{"id":"\ud800","translation":"x"}])", false, false, {}},  // lone surrogate
      {R"([{"id":"\udc00\ud800","translation":"x"}])", false, false, {}},
      {"[{\"id\":\"\xc3\x28\",\"translation\":\"x\"}]", false, false, {}},      // broken UTF-8
      {"[{\"id\":\"\xe0\x80\xaf\",\"translation\":\"x\"}]", false, false, {}},  // overlong
      {"[{\"id\":\"\xed\xa0\x80\",\"translation\":\"x\"}]", false, false, {}},  // encoded surrogate
      {"[{\"id\":\"a\tb\",\"translation\":\"x\"}]", false, false, {}},          // raw control character
      {R"([{"id":"a","translation":"b"},])", false, false, {}},
      {R"([{"id":"a","translation":"b"}] x)", false, false, {}},
      {R"([{"id":1,"translation":"b"}])", false, false, {}},
      {R"([{"id":"a","translation":{"one":"b"}}])", false, false, {}},
      {R"([["a","b"]])", false, false, {}},
      {R"({"id":"a","translation":"b"})", false, false, {}},
      {R"([{"id":"a","translation":"b")", false, false, {}},
      {"", false, false, {}},
      {std::string(10000, '['), false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 60));
    CatalogueEntries scanned;
    EXPECT_EQ(ScanCatalogue(c.json, scanned), c.scanned);
    auto read = ReadCatalogue(c.json);
    ASSERT_EQ(read.ok(), c.valid) << (read ? "" : read.error()->Message());
    if (c.valid) {
      EXPECT_EQ(*read, c.want);
      if (c.scanned) {
        EXPECT_EQ(scanned, c.want);
      }
    } else {
      EXPECT_FALSE(read.error()->Message().empty());
    }
  }
}

}  // namespace
