// The host's files are read in place, without building a document, whenever
// the reader's check accepts them; the parser's tree is then needed only for
// the verdict on anything else. Both ways must give the same record and the
// same error text: every input here (the fuzz corpus and regressions of the
// configuration files, and cases written for the rules a tree lookup
// follows) is read both ways into both records and compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json_reader.h"
#include "base/json_writer.h"
#include "sdk/configuration/core_config/cf_config_data.h"
#include "sdk/configuration/core_config/field_decoder.h"
#include "sdk/configuration/core_config/field_table.h"
#include "sdk/configuration/core_config/zorv_config_data.h"

namespace {

namespace cc = sdk::core_config;

struct Outcome {
  std::string error;   // "" for none
  std::string record;  // the record as written through its table
};

template <class R>
std::string Written(const R& r) {
  base::json::Writer w;
  cc::WriteFields(w, r);
  return w.Take();
}

// Through the parser's tree.
template <class R>
Outcome ThroughTree(std::string_view bytes, const std::string& name) {
  R r;
  base::ErrorPtr err = cc::DecodeRecord(bytes, name, [&r](cc::FieldDecoder& d) { cc::ReadFields(d, r); });
  return {err ? err->Message() : "", Written(r)};
}

// Through the reader the files use.
template <class R>
Outcome ThroughReader(std::string_view bytes, const std::string& name) {
  R r;
  base::ErrorPtr err = cc::DecodeFields(bytes, name, r);
  return {err ? err->Message() : "", Written(r)};
}

template <class R>
void ExpectSame(std::string_view bytes, const std::string& name, const std::string& label) {
  const Outcome tree = ThroughTree<R>(bytes, name);
  const Outcome reader = ThroughReader<R>(bytes, name);
  EXPECT_EQ(reader.error, tree.error) << name << " from " << label;
  EXPECT_EQ(reader.record, tree.record) << name << " from " << label;
}

void ExpectSameBothRecords(std::string_view bytes, const std::string& label) {
  ExpectSame<cc::ZORVConfigData>(bytes, "ZORVConfigData", label);
  ExpectSame<cc::CFConfigData>(bytes, "CFConfigData", label);
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HostFileReader, FuzzCorpusReadsAlikeBothWays) {
  size_t inputs = 0;
  size_t in_place = 0;
  for (const char* dir : {"tests/fuzz/corpus/config", "tests/fuzz/regressions/config"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(OX_SOURCE_DIR) / dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = Slurp(entry.path());
      ++inputs;
      // The fuzz target's first byte picks its reader; the file is the rest.
      const std::string_view file = std::string_view(bytes).substr(bytes.empty() ? 0 : 1);
      if (base::json::Validate(file)) ++in_place;
      ExpectSameBothRecords(file, entry.path().filename().string());
      ExpectSameBothRecords(bytes, entry.path().filename().string() + " (whole)");
    }
  }
  EXPECT_GT(inputs, 0u) << "no corpus found under " << OX_SOURCE_DIR;
  // Without inputs the check accepts, the comparison would only be the tree against itself.
  EXPECT_GT(in_place, 0u);
}

struct Case {
  const char* name;
  std::string bytes;
  bool in_place;  // whether the check accepts it, so that the in-place reader is what is compared
};

TEST(HostFileReader, LookupAndNumberRulesMatchTheTree) {
  const std::vector<Case> cases = {
      {"a host file", R"({"APIEndpoint":"https://api.example","Account":{"GUID":"g","Name":"n","Owner":"o"},
        "ResourceGroup":{"GUID":"r","Default":true,"QuotaID":"q"},"PluginRepos":[{"Name":"p","URL":"u"},null],
        "SSLDisabled":true,"HTTPTimeout":30,"UpdateCheckInterval":86400000000000,"Unknown":{"deep":[1,2,{"x":null}]}})",
       true},
      {"keys in any letter case", R"({"apiendpoint":"a","ACCOUNT":{"guid":"g"},"sslDISABLED":true})", true},
      {"a key repeated: the last value", R"({"Locale":"fr_FR","Locale":"de_DE"})", true},
      {"two spellings: the later spelling", R"({"Locale":"fr_FR","locale":"de_DE"})", true},
      {"two spellings, the first repeated last", R"({"Locale":"fr_FR","locale":"de_DE","Locale":"it_IT"})", true},
      {"three spellings interleaved",
       R"({"LOCALE":"a","Locale":"b","LOCALE":"c","locale":"d","Locale":"e"})", true},
      {"an escaped key", R"({"\u004cocale":"ja_JP","Tr\u0061ce":"true"})", true},
      {"escapes in texts", R"({"Locale":"a\"b\\c\/d\n\u00e9\ud83d\ude00","Trace":"\t"})", true},
      {"null leaves a field, empties a list", R"({"Locale":null,"PluginRepos":null,"Account":null})", true},
      {"wrong types: first mismatch in table order",
       R"({"HTTPTimeout":"30","APIEndpoint":1,"SSLDisabled":"yes","Account":[],"PluginRepos":{}})", true},
      {"a list element of the wrong type", R"({"PluginRepos":[{"Name":"a"},3,"x",{"Name":"b"}]})", true},
      {"nested mismatch names the path", R"({"Account":{"GUID":7},"OrganizationFields":{"QuotaDefinition":{"memory_limit":"x"}}})",
       true},
      {"int64 bounds", R"({"HTTPTimeout":-9223372036854775808,"AsyncTimeout":9223372036854775807})", true},
      {"beyond int64", R"({"HTTPTimeout":9223372036854775808,"AsyncTimeout":-9223372036854775809})", true},
      {"beyond uint64", R"({"HTTPTimeout":18446744073709551616,"ConfigVersion":18446744073709551615})", true},
      {"negative zero and fractions", R"({"HTTPTimeout":-0,"AsyncTimeout":1.0,"UpdateCheckInterval":-0.5})", true},
      {"a nested record list", R"({"OrganizationFields":{"GUID":"o","QuotaDefinition":{"guid":"q","total_routes":5}},
        "SpaceFields":{"AllowSSH":true},"ConfigVersion":3})", true},
      {"white space everywhere", " \r\n\t{ \"Locale\" : \"x\" , \"Trace\" :\n\"y\" }\n ", true},
      {"null document", "null", true},
      {"empty object", "{}", true},
      {"a text document", R"("x")", true},
      {"a number document", "12", true},
      {"an array document", "[{}]", true},
      {"a boolean document", "true", true},
      // Left to the parser: its verdict and its texts.
      {"empty", "", false},
      {"cut short", R"({"Locale":"x")", false},
      {"not JSON", "Locale=x", false},
      {"trailing bytes", R"({"Locale":"x"} {})", false},
      {"an exponent", R"({"HTTPTimeout":1e3,"Locale":"x"})", false},
      {"out of the double range", R"({"HTTPTimeout":1e400})", false},
      {"a byte order mark", "\xEF\xBB\xBF{\"Locale\":\"x\"}", false},
      {"invalid UTF-8 in a text", "{\"Locale\":\"\xC3\x28\"}", false},
      {"a lone surrogate", R"({"Locale":"\ud800"})", false},
      {"nested too deeply", "{\"Unknown\":" + std::string(200, '[') + std::string(200, ']') + "}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::json::Validate(c.bytes), c.in_place) << c.name;
    ExpectSameBothRecords(c.bytes, c.name);
  }
}

TEST(HostFileReader, KeepsTheDepthBound) {
  // Exactly at the bound reads; one deeper is refused, with the parser's text.
  const auto nested = [](size_t depth) {
    return "{\"Unknown\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  cc::ZORVConfigData at_bound;
  EXPECT_EQ(cc::DecodeFields(nested(base::json::kMaxDepth), "ZORVConfigData", at_bound), nullptr);
  cc::ZORVConfigData beyond;
  base::ErrorPtr err = cc::DecodeFields(nested(base::json::kMaxDepth + 1), "ZORVConfigData", beyond);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(base::Is<base::json::TooDeepError>(err)) << err->Message();
  ExpectSameBothRecords(nested(base::json::kMaxDepth + 1), "one beyond the bound");
}

}  // namespace
