// The embedded catalogues: byte-exact copies of the files in the source tree,
// looked up by name; gzip-stored files decompressed on demand, with readable
// errors.
#include "plugin/resources/resources.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sdk/resources/embedded.h"
#include "sdk/resources/resources.h"

namespace {

namespace fs = std::filesystem;

// Checks that embedded catalogues come back from Asset with the same bytes as the source files,
// then feeds hand-made tables to ReadAsset to cover gzip, plain and damaged storage. Gzip builds
// the compressed input for those tables, and ReadSource supplies the expected bytes for the real
// ones. The list is in the order AssetNames returns, because one test compares the two as
// sequences; a new locale has to go in at its place.
const std::vector<std::string> kAssetLocales = {"de_DE", "en_US", "es_ES", "fr_FR",   "it_IT",
                                           "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(fs::path(OX_SOURCE_DIR) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Gzip(const std::string& data) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can reach
  // Z_STREAM_END.
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused part of the buffer, which would otherwise follow the gzip member as stray
  // zero bytes.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(Resources, EveryCatalogueIsEmbeddedByteForByte) {
  for (const auto& locale : kAssetLocales) {
    const std::string file = locale + ".all.json";
    auto sdk = sdk::resources::Asset("i18n/resources/" + file);
    ASSERT_TRUE(sdk) << sdk.error()->Message();
    EXPECT_EQ(*sdk, ReadSource("resources/i18n/sdk/" + file)) << file;
    auto plugin = plugin::resources::Asset("plugin/i18n/resources/" + file);
    ASSERT_TRUE(plugin) << plugin.error()->Message();
    EXPECT_EQ(*plugin, ReadSource("resources/i18n/plugin/" + file)) << file;
  }
}

TEST(Resources, NamesAndLookup) {
  std::vector<std::string> want;
  for (const auto& locale : kAssetLocales) want.push_back("i18n/resources/" + locale + ".all.json");
  EXPECT_EQ(sdk::resources::AssetNames(), want);

  // A backslash counts as "/".
  EXPECT_TRUE(plugin::resources::Asset("plugin\\i18n\\resources\\fr_FR.all.json"));
  // Both separators may be mixed within one name.
  EXPECT_TRUE(sdk::resources::Asset("i18n\\resources/fr_FR.all.json"));

  // Each module answers only for its own names.
  auto wrong_module = sdk::resources::Asset("plugin/i18n/resources/fr_FR.all.json");
  ASSERT_FALSE(wrong_module);
  EXPECT_EQ(wrong_module.error()->Message(), "Asset plugin/i18n/resources/fr_FR.all.json not found");
  auto unknown = plugin::resources::Asset("plugin\\i18n\\resources\\xx_YY.all.json");
  ASSERT_FALSE(unknown);
  // The message repeats the name as the caller wrote it, backslashes included.
  EXPECT_EQ(unknown.error()->Message(), "Asset plugin\\i18n\\resources\\xx_YY.all.json not found");
}

TEST(Resources, DamagedDataIsAnErrorNotACrash) {
  const std::string good = Gzip("[{\"id\":\"a\",\"translation\":\"b\"}]");
  std::string bad_header = good;
  bad_header[0] = 'x';
  std::string bad_crc = good;
  // A gzip member ends with four checksum bytes and four length bytes, so the sixth byte from the
  // end lies in the checksum. The xor is sure to change it.
  bad_crc[bad_crc.size() - 6] ^= 0x55;
  // Half the data keeps a valid start but loses the trailer, so the error is "unexpected EOF";
  // input with no bytes at all gives plain "EOF".
  const std::string truncated = good.substr(0, good.size() / 2);

  struct Case {
    std::string bytes, why;
  } cases[] = {
      {good, ""},
      {good + good, ""},  // two members read one after the other
      {bad_header, "gzip: invalid header"},
      {bad_crc, "gzip: invalid checksum"},
      {truncated, "unexpected EOF"},
      {"", "EOF"},
  };
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // With the storage field left out, the bytes are read as gzip. The entry points into c.bytes,
    // which outlives the call.
    const sdk::resources::EmbeddedFile files[] = {{"x/fr_FR.all.json", data, c.bytes.size()}};
    auto r = sdk::resources::ReadAsset({files, 1}, "x\\fr_FR.all.json");
    if (c.why.empty()) {
      ASSERT_TRUE(r) << r.error()->Message();
      // rfind from position 0 matches only at the start, so the check holds for the single text
      // and for the doubled one.
      EXPECT_EQ(r->rfind("[{\"id\":\"a\"", 0), 0u);
    } else {
      ASSERT_FALSE(r);
      // The message holds two spellings: first the name asked for, with its backslash, then the
      // name stored in the table.
      EXPECT_EQ(r.error()->Message(),
                "Asset x\\fr_FR.all.json can't read by error: Read \"x/fr_FR.all.json\": " + c.why);
    }
  }
}

TEST(Resources, PlainAndGzipStorageReadAlike) {
  const std::string text = "[{\"id\":\"a\",\"translation\":\"\u00e9\\n\"}]";
  const std::string gz = Gzip(text);
  // A plain file's bytes come back as they are, even bytes that would not
  // decompress; only the named file is read.
  const std::string not_gzip = "\x1f\x8b not really gzip";
  using sdk::resources::Storage;
  // The storage field decides how an entry is read, not its content: fr_FR starts with the gzip
  // magic bytes but is marked plain, and it_IT is plain text marked gzip, which must fail.
  const sdk::resources::EmbeddedFile files[] = {
      {"x/de_DE.all.json", reinterpret_cast<const unsigned char*>(gz.data()), gz.size(), Storage::kGzip},
      {"x/en_US.all.json", reinterpret_cast<const unsigned char*>(text.data()), text.size(), Storage::kPlain},
      {"x/fr_FR.all.json", reinterpret_cast<const unsigned char*>(not_gzip.data()), not_gzip.size(), Storage::kPlain},
      {"x/it_IT.all.json", reinterpret_cast<const unsigned char*>(text.data()), text.size(), Storage::kGzip},
  };
  const sdk::resources::EmbeddedTable table{files, 4};
  for (const char* name : {"x/de_DE.all.json", "x/en_US.all.json"}) {
    auto r = sdk::resources::ReadAsset(table, name);
    ASSERT_TRUE(r) << name << ": " << r.error()->Message();
    EXPECT_EQ(*r, text) << name;
  }
  auto plain = sdk::resources::ReadAsset(table, "x/fr_FR.all.json");
  ASSERT_TRUE(plain) << plain.error()->Message();
  EXPECT_EQ(*plain, not_gzip);
  auto broken = sdk::resources::ReadAsset(table, "x/it_IT.all.json");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error()->Message(),
            "Asset x/it_IT.all.json can't read by error: Read \"x/it_IT.all.json\": gzip: invalid header");
}

}  // namespace
