// The decoders we use for service responses and configuration files over the
// parsing cases of a public JSON conformance suite, kept beside the project
// (../shared/jsontestsuite/test_parsing): y_ cases must be accepted, n_ cases
// refused with a text a user can read, i_ cases may go either way; none may
// crash or hang.
//
// The i_ cases we accept: numbers beyond the double or 64-bit range
// (i_number_double_huge_neg_exp, i_number_real_underflow,
// i_number_too_big_neg_int, i_number_too_big_pos_int,
// i_number_very_big_negative_int) and a UTF-8 byte order mark before the
// document (i_structure_UTF-8_BOM_empty_object). Refused: every string that
// is not valid UTF-8 (lone or inverted surrogates, overlong forms, Latin-1,
// UTF-16), i_structure_500_nested_arrays, deeper than our nesting bound
// (base::json::kMaxDepth), and, by the parser and the configuration files,
// numbers that overflow to infinity; the service's records read those as
// numbers out of range (ignored under keys that match no field).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/display_width.h"
#include "base/json_reader.h"
#include "models/decoder.h"
#include "models/gateway.h"
#include "models/oxerror.h"
#include "sdk/configuration/core_config/cf_config_data.h"
#include "sdk/configuration/core_config/zorv_config_data.h"
#include "sdk/plugin/plugin_config.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(OX_SOURCE_DIR "/../shared/jsontestsuite/test_parsing");

struct SuiteCase {
  std::string name;   // file name without ".json"
  std::string bytes;
};

std::vector<SuiteCase> LoadCases() {
  std::vector<SuiteCase> cases;
  for (const auto& entry : fs::directory_iterator(kSuite)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    cases.push_back({entry.path().stem().string(),
                     std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  }
  std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
  return cases;
}

// A text a user can read: not empty, valid UTF-8, no control characters.
bool Readable(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t r = base::DecodeRune(text, i);
    if (r == U'\uFFFD' && text.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;
    if (r < 0x20 || r == 0x7F || (r >= 0x80 && r < 0xA0)) return false;
  }
  return true;
}

// What each decoder made of one document.
struct Outcome {
  base::ErrorPtr err;
  // A refusal of the document's syntax, as opposed to a well-formed
  // document of the wrong shape for the record.
  bool syntax = false;
};

bool IsSyntaxError(const base::ErrorPtr& err) {
  return base::As<base::json::SyntaxError>(err) != nullptr ||
         (err && err->Message() == "unexpected end of JSON input");
}

Outcome Decode(const std::string& decoder, const std::string& bytes) {
  base::ErrorPtr err;
  if (decoder == "json::Parse") {
    auto doc = base::json::Parse(bytes);
    err = doc.ok() ? nullptr : doc.error();
  } else if (decoder == "models::Gateway") {
    models::Gateway g;
    err = models::Unmarshal(bytes, g);
  } else if (decoder == "models::Oxerror") {
    models::Oxerror e;
    err = models::Unmarshal(bytes, e);
  } else if (decoder == "host config file") {
    sdk::core_config::ZORVConfigData d;
    err = d.Unmarshal(bytes);
  } else if (decoder == "Cloud Foundry config file") {
    sdk::core_config::CFConfigData d;
    err = d.Unmarshal(bytes);
  } else {
    sdk::plugin::pluginConfig::Data d;
    err = d.Unmarshal(bytes);
  }
  return {err, IsSyntaxError(err)};
}

const std::vector<std::string> kDecoders = {"json::Parse",      "models::Gateway",           "models::Oxerror",
                                            "host config file", "Cloud Foundry config file", "plug-in store"};

class JsonTestSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSuite)) {
      GTEST_SKIP() << "JSON conformance cases not found at " << kSuite.string()
                   << " (expected beside the project as ../shared/jsontestsuite)";
    }
    cases_ = LoadCases();
    ASSERT_FALSE(cases_.empty()) << "no .json files in " << kSuite.string();
  }
  std::vector<SuiteCase> cases_;
};

TEST_F(JsonTestSuite, ValidDocumentsAreAcceptedAndInvalidOnesRefusedReadably) {
  size_t y = 0, n = 0;
  for (const auto& c : cases_) {
    if (c.name.rfind("y_", 0) != 0 && c.name.rfind("n_", 0) != 0) continue;
    const bool valid = c.name[0] == 'y';
    (valid ? y : n)++;
    for (const auto& decoder : kDecoders) {
      const Outcome o = Decode(decoder, c.bytes);
      if (valid) {
        // Well-formed: never a syntax error; a record decoder may still
        // refuse a document of the wrong shape (an array for a record).
        EXPECT_FALSE(o.syntax) << decoder << " refused " << c.name << ": " << o.err->Message();
        if (decoder == "json::Parse") {
          EXPECT_EQ(o.err, nullptr) << c.name;
        }
      } else {
        ASSERT_NE(o.err, nullptr) << decoder << " accepted " << c.name;
        EXPECT_TRUE(o.syntax) << decoder << " on " << c.name << ": " << o.err->Message();
        EXPECT_TRUE(Readable(o.err->Message())) << decoder << " on " << c.name << ": " << o.err->Message();
      }
    }
  }
  EXPECT_GT(y, 90u);
  EXPECT_GT(n, 180u);
}

// The implementation-defined cases: no crash, the same verdict from every
// decoder, a readable text when refused, and the verdicts as recorded here.
TEST_F(JsonTestSuite, IndeterminateCasesAsRecorded) {
  const std::set<std::string> kAcceptedIndeterminate = {
      "i_number_double_huge_neg_exp",
      "i_number_real_underflow",
      "i_number_too_big_neg_int",
      "i_number_too_big_pos_int",
      "i_number_very_big_negative_int",
      "i_structure_UTF-8_BOM_empty_object",
  };
  const std::set<std::string> kOverflowing = {
      "i_number_huge_exp",          "i_number_neg_int_huge_exp",  "i_number_pos_double_huge_exp",
      "i_number_real_neg_overflow", "i_number_real_pos_overflow",
  };
  std::set<std::string> accepted;
  std::set<std::string> read_as_infinity;
  for (const auto& c : cases_) {
    if (c.name.rfind("i_", 0) != 0) continue;
    const Outcome parse = Decode("json::Parse", c.bytes);
    if (!parse.err) accepted.insert(c.name);
    const auto lenient =
        base::json::Parse(c.bytes, base::json::kMaxDepth, base::json::OutOfRange::kInfinity);
    if (lenient.ok() && parse.err) read_as_infinity.insert(c.name);
    for (const auto& decoder : kDecoders) {
      const Outcome o = Decode(decoder, c.bytes);
      const bool service = decoder.rfind("models::", 0) == 0;
      EXPECT_EQ(o.syntax, service ? !lenient.ok() : parse.err != nullptr) << decoder << " on " << c.name;
      if (o.syntax) {
        EXPECT_TRUE(Readable(o.err->Message())) << decoder << " on " << c.name << ": " << o.err->Message();
      }
    }
  }
  EXPECT_EQ(accepted, kAcceptedIndeterminate);
  EXPECT_EQ(read_as_infinity, kOverflowing);
}

// The check that lets plain documents skip the parser: it never accepts what
// the parser refuses, declines only what it leaves to the parser on purpose
// (exponents, very long numbers, a byte order mark), and the records decoded
// either way are the same, errors included.
TEST_F(JsonTestSuite, ValidateNeverAcceptsWhatParseRefuses) {
  for (const auto& c : cases_) {
    const auto parsed = base::json::Parse(c.bytes);
    const bool checked = base::json::Validate(c.bytes);
    if (checked) {
      EXPECT_TRUE(parsed.ok()) << c.name;
    }
    if (parsed.ok() && !checked) {
      const bool on_purpose = c.bytes.find_first_of("eE") != std::string::npos || c.bytes.size() > 300 ||
                              c.bytes.rfind("\xEF\xBB\xBF", 0) == 0;
      EXPECT_TRUE(on_purpose) << c.name << " declined: " << c.bytes;
    }
    models::Gateway direct, reparsed;
    const base::ErrorPtr got = models::Unmarshal(c.bytes, direct);
    // The records read numbers beyond a double instead of refusing them.
    const auto lenient = base::json::Parse(c.bytes, base::json::kMaxDepth, base::json::OutOfRange::kInfinity);
    base::ErrorPtr want;
    if (!lenient.ok()) {
      want = lenient.error();
    } else if (!lenient->is_null() && !lenient->is_object()) {
      want = base::MakeError("json: cannot decode " + base::json::TypeName(*lenient) + " into a value of type Gateway");
    } else {
      want = models::DecodeValue(*lenient, "Gateway", reparsed);
    }
    EXPECT_EQ(base::MessageOf(got), base::MessageOf(want)) << c.name;
    EXPECT_EQ(direct, reparsed) << c.name;
  }
}

}  // namespace

// The nesting bound: documents deeper than base::json::kMaxDepth are refused
// with an error before any recursion, by every decoder; this runs under the
// sanitizer build too, where a recursive decoder would overflow the stack.
TEST(JsonDepth, DeepNestingIsRefusedNotOverflowed) {
  const size_t kDeep = 100000;
  struct Doc {
    const char* what;
    std::string text;
  };
  std::string objects;
  for (size_t i = 0; i < kDeep; ++i) objects += "{\"a\":";
  const std::vector<Doc> docs = {
      {"unclosed arrays", std::string(kDeep, '[')},
      {"closed arrays", std::string(kDeep, '[') + std::string(kDeep, ']')},
      {"objects", objects},
      {"record member", "{\"resource_group\":" + std::string(kDeep, '[')},
  };
  for (const auto& d : docs) {
    for (const auto& decoder : kDecoders) {
      const Outcome o = Decode(decoder, d.text);
      ASSERT_NE(o.err, nullptr) << decoder << " on " << d.what;
      EXPECT_EQ(o.err->Message(), "invalid JSON: nesting deeper than 128 levels") << decoder << " on " << d.what;
    }
  }
}

TEST(JsonDepth, TheBoundItselfIsAcceptedAndBracketsInStringsDoNotCount) {
  const size_t max = base::json::kMaxDepth;
  EXPECT_TRUE(base::json::Parse(std::string(max, '[') + std::string(max, ']')).ok());
  EXPECT_FALSE(base::json::Parse(std::string(max + 1, '[') + std::string(max + 1, ']')).ok());
  const std::string in_string = "{\"name\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}";
  models::Gateway g;
  ASSERT_EQ(models::Unmarshal(in_string, g), nullptr);
  EXPECT_EQ(g.Name.size(), 2001u);
}

// The parser quotes the bytes it read last, and a string cut off or refused
// is quoted whole: from a token answer or a configuration file, that is a
// credential. The message keeps the place, the reason and the token the
// parser expected, and none of the document's bytes.
TEST(JsonReader, ParseErrorsQuoteNothingOfTheDocument) {
  struct ErrorCase {
    const char* what;
    std::string text;
    std::string message;
  };
  const ErrorCase cases[] = {
      {"token answer cut off inside the token", "{\"token_type\":\"Bearer\",\"access_token\":\"SECRET-abc",
       "invalid JSON: parse error at line 1, column 50: syntax error while parsing value - invalid string: "
       "missing closing quote"},
      {"control character inside the token", "{\"refresh_token\":\"SECRET-abc\x01\"}",
       "invalid JSON: parse error at line 1, column 29: syntax error while parsing value - invalid string: "
       "control character U+0001 (SOH) must be escaped to \\u0001"},
      {"control character in a key, the expected token kept", "{\"SECRET-abc\x01\":1}",
       "invalid JSON: parse error at line 1, column 13: syntax error while parsing object key - invalid string: "
       "control character U+0001 (SOH) must be escaped to \\u0001; expected string literal"},
      {"a quote in the bytes read, the expected token kept", "{\"a\":1,SECRET'; expected ':'}",
       "invalid JSON: parse error at line 1, column 8: syntax error while parsing object key - invalid literal; "
       "expected string literal"},
      {"no bytes quoted to begin with", "{\"SECRET-abc\" 1}",
       "invalid JSON: parse error at line 1, column 15: syntax error while parsing object separator - unexpected "
       "number literal; expected ':'"},
  };
  for (const auto& c : cases) {
    auto doc = base::json::Parse(c.text);
    ASSERT_FALSE(doc.ok()) << c.what;
    EXPECT_EQ(doc.error()->Message(), c.message) << c.what;
    EXPECT_EQ(doc.error()->Message().find("SECRET"), std::string::npos) << c.what;
  }
}

// Faults the conformance cases showed, pinned without needing the suite.
TEST(JsonReader, NulBytesAreRefusedAndErrorTextsStayPrintable) {
  struct SuiteCase {
    const char* what;
    std::string text;
    std::string message;
  };
  const SuiteCase cases[] = {
      {"number then NUL", std::string("123\0", 4), "invalid JSON: unexpected NUL byte at offset 3"},
      {"NUL then garbage", std::string("{}\0{\"a\":1", 9), "invalid JSON: unexpected NUL byte at offset 2"},
      {"bytes that are not UTF-8", "[\"\xff\xfe\"]",
       "invalid JSON: parse error at line 1, column 3: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte"},
      {"a lead byte cut short", "[\xc2\x9b]",
       "invalid JSON: parse error at line 1, column 2: syntax error while parsing value - invalid literal"},
      {"DEL", "[\x7f]",
       "invalid JSON: parse error at line 1, column 2: syntax error while parsing value - invalid literal"},
  };
  for (const auto& c : cases) {
    auto doc = base::json::Parse(c.text);
    ASSERT_FALSE(doc.ok()) << c.what;
    EXPECT_EQ(doc.error()->Message(), c.message) << c.what;
    EXPECT_TRUE(Readable(doc.error()->Message())) << c.what;
  }
}
