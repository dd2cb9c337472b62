// The catalogue reader: every shipped catalogue reads, and the inputs at the
// edges of the format (escapes, UTF-8, null and absent translations, extra and
// repeated members, nesting) give the entries or a worded error.
#include "sdk/i18n/catalogue_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using sdk::i18n::CatalogueEntries;
using sdk::i18n::ReadCatalogue;

TEST(CatalogueReader, ReadsEveryShippedCatalogue) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(OX_SOURCE_DIR) / "resources/i18n")) {
    // Directories are visited by the recursive walk too; the extension test passes over them and
    // over files of other kinds.
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto read = ReadCatalogue(ss.str());
    ASSERT_TRUE(read) << entry.path() << ": " << read.error()->Message();
    // A rough floor against a reader that succeeds but drops entries; the smaller catalogues have
    // 20 ids.
    EXPECT_GT(read->size(), 10u) << entry.path();
    for (const auto& [id, translation] : *read) EXPECT_FALSE(id.empty()) << entry.path();
  }
  // Ten locales in two modules. Without this count, a walk that found no files would pass.
  EXPECT_EQ(files, 20u);
}

TEST(CatalogueReader, TrickyInputs) {
  const struct {
    std::string json;
    bool valid;    // a catalogue at all
    // Compared only when valid is true; the refused cases leave it empty.
    CatalogueEntries want;
  } cases[] = {
      {R"([])", true, {}},
      {" [ {\"translation\" : \"b\" ,\"id\":\"a\"} ]\n", true, {{"a", "b"}}},
      {R"([{"id":"q\"\\\/\b\f\n\r\t","translation":"x"}])", true, {{"q\"\\/\b\f\n\r\t", "x"}}},
      {R"([{"id":"\u00e9\u4e2d\ud83d\ude00","translation":"é中😀"}])", true, {{"é中😀", "é中😀"}}},
      {R"([{"id":"a","translation":null}])", true, {{"a", ""}}},
      {R"([{"id":"a"}])", true, {{"a", ""}}},
      {R"([{"id":"a","translation":"b","extra":"c"}])", true, {{"a", "b"}}},
      {R"([{"id":"a","id":"b","translation":"c"}])", true, {{"b", "c"}}},
      {R"([{"id":"\ud800","translation":"x"}])", false, {}},  // lone surrogate
      {R"([{"id":"\udc00\ud800","translation":"x"}])", false, {}},
      {"[{\"id\":\"\xc3\x28\",\"translation\":\"x\"}]", false, {}},      // broken UTF-8
      {"[{\"id\":\"\xe0\x80\xaf\",\"translation\":\"x\"}]", false, {}},  // overlong
      {"[{\"id\":\"\xed\xa0\x80\",\"translation\":\"x\"}]", false, {}},  // encoded surrogate
      {"[{\"id\":\"a\tb\",\"translation\":\"x\"}]", false, {}},          // raw control character
      {R"([{"id":"a","translation":"b"},])", false, {}},
      {R"([{"id":"a","translation":"b"}] x)", false, {}},
      {R"([{"id":1,"translation":"b"}])", false, {}},
      {R"([{"id":"a","translation":{"one":"b"}}])", false, {}},
      {R"([["a","b"]])", false, {}},
      {R"({"id":"a","translation":"b"})", false, {}},
      {R"([{"id":"a","translation":"b")", false, {}},
      {"", false, {}},
      {std::string(10000, '['), false, {}},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters so that the case of 10000 brackets does not flood the failure output.
    SCOPED_TRACE(c.json.substr(0, 60));
    auto read = ReadCatalogue(c.json);
    // Fatal, because the lines below use either the value or the error, and only one of them is
    // there.
    ASSERT_EQ(read.ok(), c.valid) << (read ? "" : read.error()->Message());
    if (c.valid) {
      EXPECT_EQ(*read, c.want);
    } else {
      // Any wording will do, but an error without a text will not.
      EXPECT_FALSE(read.error()->Message().empty());
    }
  }
}

}  // namespace
