// Compiled catalogues: loading one must leave the store answering exactly as
// loading the file it was compiled from, alone or mixed with catalogues
// loaded from text, and the build's tables must hold the shipped files.
#include "sdk/i18n/compiled_catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue_json.h"
#include "plugin/resources/resources.h"
#include "sdk/i18n/bundle.h"
#include "sdk/i18n/catalogue_reader.h"
#include "sdk/resources/resources.h"
#include "support/process.h"

namespace {

using i18n_test::CatalogueJSON;

using sdk::i18n::Bundle;
using sdk::i18n::CatalogueEntries;
using sdk::i18n::CompiledCatalogue;

// A catalogue compiled here the way the build's compiler lays it out.
struct CompiledHere {
  // The catalogue member points into the three members before it, so an object must stay at its
  // address, with those members unchanged, for as long as its catalogue is used.
  std::string name;
  std::string text;
  // Four numbers per entry: offset and length of the id in text, then offset and length of the
  // translation.
  std::vector<std::uint32_t> entries;
  CompiledCatalogue catalogue{};
};

// The store is a deque because emplace_back leaves its existing elements where they are; a growing
// vector would move them and break the pointers of catalogues handed out earlier. The returned
// reference is good as long as the store lives.
const CompiledCatalogue& CompileInto(std::deque<CompiledHere>& store, const std::string& name,
                                     std::string_view bytes) {
  auto read = sdk::i18n::ReadCatalogue(bytes);
  EXPECT_TRUE(read) << bytes;
  CompiledHere& c = store.emplace_back();
  c.name = name;
  // Compile merges repeated ids and sorts before the layout starts. Bytes that do not read have
  // already failed the test and give an empty catalogue.
  const CatalogueEntries merged = sdk::i18n::Compile(read ? std::move(*read) : CatalogueEntries{});
  for (const auto& [id, translation] : merged) {
    // Each offset is the text's size before the append, so the order of these steps matters. {"a",
    // "first"} and {"m", ""} give the text "afirstm" and the numbers 0, 1, 1, 5, 6, 1, 7, 0.
    c.entries.push_back(static_cast<std::uint32_t>(c.text.size()));
    c.entries.push_back(static_cast<std::uint32_t>(id.size()));
    c.text += id;
    c.entries.push_back(static_cast<std::uint32_t>(c.text.size()));
    c.entries.push_back(static_cast<std::uint32_t>(translation.size()));
    c.text += translation;
  }
  // The pointers are taken last, since appending can move both buffers. The count is of entries, a
  // quarter of the numbers stored.
  c.catalogue = {c.name.c_str(), c.text.data(), c.entries.data(), merged.size()};
  return c.catalogue;
}

TEST(CompiledCatalogue, CompileKeepsWhatALoadWouldLeave) {
  const CatalogueEntries in = {{"b", "one"}, {"a", ""}, {"b", ""}, {"c", "x"},
                               {"b", "two"}, {"a", ""}, {"c", "y"}};
  // An empty translation never replaces a text: "b" goes from "one" past "" to "two". "a" has only
  // empty ones and is still kept, and "c" takes its later text.
  const CatalogueEntries want = {{"a", ""}, {"b", "two"}, {"c", "y"}};
  EXPECT_EQ(sdk::i18n::Compile(in), want);

  std::deque<CompiledHere> store;
  const auto& c = CompileInto(store, "fr_FR.all.json",
                              CatalogueJSON({{"z", "last"}, {"m", ""}, {"a", "first"}, {"é", "e"}}));
  ASSERT_EQ(c.count, 4u);
  EXPECT_EQ(c.Find("a"), std::optional<std::string_view>("first"));
  // A present id with an empty translation gives an empty text, which is distinct from the nullopt
  // of an absent id.
  EXPECT_EQ(c.Find("m"), std::optional<std::string_view>(""));
  EXPECT_EQ(c.Find("z"), std::optional<std::string_view>("last"));
  // "é" starts with byte 0xC3, which lies above "z" only if bytes are compared as unsigned.
  EXPECT_EQ(c.Find("é"), std::optional<std::string_view>("e"));
  // The misses cover each kind of gap in byte order: before the first id ("" and "A"), between ids
  // ("b", and "zz" before "é"), and behind the last ("\xff").
  for (const char* absent : {"", "A", "b", "zz", "\xff"}) EXPECT_EQ(c.Find(absent), std::nullopt) << absent;
}

// One load of a sequence: a catalogue file's name and its entries.
struct LoadStep {
  std::string file;
  std::vector<std::pair<std::string, std::string>> entries;
};

TEST(CompiledCatalogue, StoreAnswersAsIfTheFilesWereLoaded) {
  // Each sequence is loaded from text only (the reference), and again with
  // each subset of its loads compiled.
  const std::vector<std::vector<LoadStep>> sequences = {
      {{"fr_FR.all.json", {{"Hello", "Bonjour"}, {"Bye", ""}}}},
      {{"es_ES.all.json", {{"FAILED", "FALLIDO"}, {"OK", "Vale"}}},
       {"es_ES.all.json", {{"FAILED", "ERROR"}, {"OK", ""}, {"New", ""}}},
       {"es_ES.all.json", {{"New", "Nuevo"}, {"OK", ""}}}},
      {{"zh_Hans.all.json", {{"Hello", "你好"}, {"Bye", "再见"}}},
       {"zh_Hant.all.json", {{"Hello", "妳好"}}},
       {"zh_Hans.all.json", {{"Hello", ""}}},
       {"zh_Hant.all.json", {{"Bye", ""}, {"Hello", "您好"}}}},
      {{"de_DE.all.json", {{"a", ""}, {"a", "erste"}, {"a", ""}}},
       {"de_DE.all.json", {{"a", ""}}},
       {"pt_BR.all.json", {}},
       {"pt_BR.all.json", {{"a", "um"}}}},
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    // Bit i of the number says whether load i is compiled. Three loads give 0 to 7; 5 compiles the
    // first and third and reads the second from text. At 0 both bundles load text only.
    for (unsigned compiled_loads = 0; compiled_loads < (1u << sequences[s].size()); ++compiled_loads) {
      SCOPED_TRACE("sequence " + std::to_string(s) + ", compiled loads (bits) " +
                   std::to_string(compiled_loads));
      Bundle text;
      Bundle mixed;
      // Declared outside the loop over the loads, so catalogues compiled for earlier loads stay
      // alive while later lookups are compared.
      std::deque<CompiledHere> store;
      // An id that no load defines, so the answers for an unknown id are compared as well.
      std::set<std::string> ids = {"absent"};
      // Tags to ask for beyond those the loads register, including bare languages and "en-us",
      // which no sequence loads; the two bundles must agree on these too.
      std::set<std::string> tags = {"zh", "es", "fr", "de", "pt", "en-us"};
      for (size_t i = 0; i < sequences[s].size(); ++i) {
        const LoadStep& load = sequences[s][i];
        const std::string bytes = CatalogueJSON(load.entries);
        ASSERT_EQ(text.ParseTranslationFileBytes(load.file, bytes), nullptr);
        if ((compiled_loads >> i) & 1u) {
          ASSERT_EQ(mixed.AddCompiled(load.file, CompileInto(store, load.file, bytes)), nullptr);
        } else {
          ASSERT_EQ(mixed.ParseTranslationFileBytes(load.file, bytes), nullptr);
        }
        for (const auto& [id, tr] : load.entries) ids.insert(id);
        for (const auto& tag : text.LanguageTags()) tags.insert(tag);
        // Compared after every load rather than once at the end, since a later load could cover up
        // an earlier difference.
        EXPECT_EQ(mixed.LanguageTags(), text.LanguageTags()) << "after load " << i;
        for (const auto& tag : tags) {
          // Whether a translation function exists for the tag at all, apart from what it would
          // answer.
          EXPECT_EQ(static_cast<bool>(mixed.Tfunc(tag)), static_cast<bool>(text.Tfunc(tag))) << tag;
          for (const auto& id : ids) {
            EXPECT_EQ(mixed.Lookup(tag, id), text.Lookup(tag, id))
                << "after load " << i << ", " << tag << " " << id;
          }
        }
      }
    }
  }
}

TEST(CompiledCatalogue, CompiledAssetsHoldTheShippedFiles) {
  const std::vector<std::string> locales = {"de_DE", "en_US", "es_ES", "fr_FR",   "it_IT",
                                            "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale);
    // The SDK's assets are named from "i18n/", the plug-in's from "plugin/i18n/"; each lookup
    // needs its own form.
    const std::string sdk_name = "i18n/resources/" + locale + ".all.json";
    const std::string plugin_name = "plugin/i18n/resources/" + locale + ".all.json";
    const std::pair<const CompiledCatalogue*, base::Result<std::string>> modules[] = {
        {sdk::resources::CompiledAsset(sdk_name), sdk::resources::Asset(sdk_name)},
        {plugin::resources::CompiledAsset(plugin_name), plugin::resources::Asset(plugin_name)},
    };
    for (const auto& [compiled, bytes] : modules) {
      ASSERT_NE(compiled, nullptr);
      ASSERT_TRUE(bytes);
      auto read = sdk::i18n::ReadCatalogue(*bytes);
      ASSERT_TRUE(read);
      // The asset's bytes are still the file as written, so they go through Compile to reach the
      // order and merging that the table is expected to have.
      const CatalogueEntries want = sdk::i18n::Compile(std::move(*read));
      CatalogueEntries got;
      for (size_t i = 0; i < compiled->count; ++i) {
        got.emplace_back(std::string(compiled->Id(i)), std::string(compiled->Translation(i)));
      }
      EXPECT_EQ(got, want);
    }
  }
  // A backslash counts as "/", as for the files' bytes; unknown names give null.
  EXPECT_NE(plugin::resources::CompiledAsset("plugin\\i18n\\resources\\fr_FR.all.json"), nullptr);
  EXPECT_EQ(plugin::resources::CompiledAsset("plugin/i18n/resources/xx_YY.all.json"), nullptr);
  // The name must match to its end: without ".json" it is unknown, although it is the beginning of
  // a known one.
  EXPECT_EQ(sdk::resources::CompiledAsset("i18n/resources/fr_FR.all"), nullptr);
}

// The build's compiler, beside ox-cli in the build directory.
std::string CompilerPath() { return OX_CATALOGUE_COMPILER_PATH; }

TEST(CatalogueCompiler, WritesTheCompiledEntriesAndRefusesWhatDoesNotRead) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("ox-catalogue-compiler-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "fr_FR.all.json";
  const auto out = dir / "out.cpp";
  // The stream is a temporary that is closed at the end of the statement, so the text is on disk
  // before the compiler starts. A second call replaces the first text.
  const auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };

  // Sorted, each id once with its last non-empty text, the literal escaped
  // (quote, backslash, question marks, bytes beyond ASCII).
  write(
      R"([{"id":"b","translation":"deux"},{"id":"a","translation":"un \"q\" ?? \\ é"},{"id":"b","translation":""}])");
  // The arguments are the namespace, the prefix of the asset names, the output file and the input.
  // Prefix and file name are joined, which gives "p/res/fr_FR.all.json" below.
  auto run = testsupport::RunProcess({CompilerPath(), "test::ns", "p/res", out.string(), file.string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(source.find("namespace test::ns {"), std::string::npos);
  // Ids and translations run together without separators: a, its text, b, deux. An octal escape
  // ends after three digits, so the "b" behind \251 stays a letter, where a hexadecimal escape
  // would swallow it. The escaped question marks cannot form a trigraph.
  EXPECT_NE(source.find(R"("aun \"q\" \?\? \\ \303\251bdeux")"), std::string::npos) << source;
  // Two entries from three elements, because the two for "b" are merged and the empty one does not
  // displace "deux".
  EXPECT_NE(source.find(R"({"p/res/fr_FR.all.json", kText0, kEntries0, 2},)"), std::string::npos) << source;
  // The same output also holds the file's bytes under the same name; their length is left
  // unchecked.
  EXPECT_NE(source.find(R"({"p/res/fr_FR.all.json", kAsset0, )"), std::string::npos) << source;

  // A file the reader refuses fails the build, naming the file and why.
  write(R"([{"id":"x","translation":3}])");
  run = testsupport::RunProcess({CompilerPath(), "test::ns", "p/res", out.string(), file.string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find(file.string() + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not a text"), std::string::npos) << run.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
