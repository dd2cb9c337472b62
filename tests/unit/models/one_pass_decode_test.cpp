// A service answer is decoded in one pass (its text checked and indexed
// together, base::json::raw::Tape) and only what that pass refuses goes the
// two-pass way (the validating pass, the in-place reader, then the parsed
// form). The one pass must accept exactly what the validating pass accepts,
// index every value where it stands, and give every record and every error
// text the two-pass way gives: over the fuzz corpus of the service's
// answers, the JSON conformance cases kept beside the project, every cut of
// a listing page and a table of awkward documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "models/bodies/connection_bodies.h"
#include "models/bodies/connection_list_body.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/connection.h"
#include "models/decoder.h"
#include "models/gateway.h"
#include "models/location_detail.h"
#include "models/locations.h"
#include "models/oxerror.h"

// Named: the test sources are compiled in unity batches.
namespace one_pass_decode {
namespace {

namespace fs = std::filesystem;
namespace json = base::json;
using namespace models;
using namespace models::bodies;

// The decode as it was before the one pass: the validating pass and the
// in-place reader, then the parsed form.
template <class R>
base::ErrorPtr TwoPass(std::string_view bytes, R& out) {
  if (DecodeDirect(bytes, out)) return nullptr;
  auto doc = json::Parse(bytes, json::kMaxDepth, json::OutOfRange::kInfinity);
  if (!doc) return doc.error();
  if (!doc->is_null() && !doc->is_object()) {
    return base::Make<DecodeError>("json: cannot decode " + json::TypeName(*doc) + " into a value of type " +
                                   std::string(R::kName));
  }
  return DecodeValue(*doc, std::string(R::kName), out);
}

// The document's text rebuilt from a tape's nodes, keys and scalars as
// written, no white space: it parses to the document itself when every value
// was indexed where it stands.
std::string Rebuilt(const json::raw::Tape& tape, const json::raw::Node& node) {
  const char c = node.value.front();
  if (c != '{' && c != '[') return std::string(node.value);
  const json::raw::Node* children = tape.Children(node);
  std::string out(1, c);
  for (size_t k = 0; k < node.count; ++k) {
    if (k > 0) out += ',';
    if (c == '{') out += "\"" + std::string(children[k].key) + "\":";
    out += Rebuilt(tape, children[k]);
  }
  out += c == '{' ? '}' : ']';
  return out;
}

// Whether the escape flags of the node and of everything under it are right.
bool EscapesFlagged(const json::raw::Tape& tape, const json::raw::Node& node) {
  if (node.key_escaped != (node.key.find('\\') != std::string_view::npos)) return false;
  if (node.value.front() == '"' && node.escaped != (node.value.find('\\') != std::string_view::npos))
    return false;
  const char c = node.value.front();
  if (c != '{' && c != '[') return true;
  for (size_t k = 0; k < node.count; ++k) {
    if (!EscapesFlagged(tape, tape.Children(node)[k])) return false;
  }
  return true;
}

// The tape takes what the validating pass takes, and what it takes it
// indexes whole.
void ExpectTapeAgrees(std::string_view bytes, const std::string& name) {
  json::raw::Tape tape;
  const bool built = tape.Build(bytes);
  ASSERT_EQ(built, json::Validate(bytes)) << name;
  if (!built) return;
  auto doc = json::Parse(bytes);
  ASSERT_TRUE(doc.ok()) << name;
  auto rebuilt = json::Parse(Rebuilt(tape, tape.Root()));
  ASSERT_TRUE(rebuilt.ok()) << name;
  EXPECT_EQ(rebuilt->dump(), doc->dump()) << name;
  EXPECT_TRUE(EscapesFlagged(tape, tape.Root())) << name;
}

// Both ways into receivers that hold the same earlier record: the same
// error text, or the same record; and the one pass decides exactly the
// documents the in-place reader decided.
template <class R>
void ExpectSameDecode(std::string_view bytes, const std::string& name) {
  R one;
  R two;
  const std::string earlier = "{}";
  ASSERT_EQ(one.UnmarshalBinary(earlier), nullptr);
  ASSERT_EQ(TwoPass(earlier, two), nullptr);
  const base::ErrorPtr got = one.UnmarshalBinary(bytes);
  const base::ErrorPtr want = TwoPass(bytes, two);
  EXPECT_EQ(got == nullptr, want == nullptr) << name << " as " << R::kName;
  EXPECT_EQ(base::MessageOf(got), base::MessageOf(want)) << name << " as " << R::kName;
  EXPECT_EQ(Marshal(one), Marshal(two)) << name << " as " << R::kName;

  R by_tape;
  R in_place;
  const bool taken = DecodeOnePass(bytes, by_tape);
  EXPECT_EQ(taken, DecodeDirect(bytes, in_place)) << name << " as " << R::kName;
  if (taken) {
    EXPECT_EQ(Marshal(by_tape), Marshal(in_place)) << name << " as " << R::kName;
  }
  // A document the parser refuses never gives a record.
  if (!json::Parse(bytes, json::kMaxDepth, json::OutOfRange::kInfinity).ok()) {
    EXPECT_FALSE(taken) << name << " as " << R::kName;
    EXPECT_NE(got, nullptr) << name << " as " << R::kName;
  }
}

template <class... Rs>
void ExpectSameEverywhere(std::string_view bytes, const std::string& name) {
  ExpectTapeAgrees(bytes, name);
  (ExpectSameDecode<Rs>(bytes, name), ...);
}

// Every record a service answer is decoded into.
void ExpectSame(std::string_view bytes, const std::string& name) {
  ExpectSameEverywhere<Gateway, Locations, LocationDetail, Connection, Oxerror, GetOstrelGatewaysOKBody,
                       GetLocationsOKBody, GetOstrelGatewaysGatewayIDConnectionsOKBody,
                       PostOstrelGatewaysBody, PatchOstrelGatewaysIDBody,
                       PostOstrelGatewaysGatewayIDConnectionsBody>(bytes, name);
}

std::vector<std::pair<std::string, std::string>> FilesIn(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  return files;
}

TEST(OnePassDecode, FuzzCorpusDecodesAsBefore) {
  const auto files = FilesIn(fs::path(OX_SOURCE_DIR) / "tests/fuzz/corpus/service");
  ASSERT_FALSE(files.empty());
  for (const auto& [name, bytes] : files) {
    // The first byte picks the fuzz target's record; every record is tried
    // here, with and without it.
    ExpectSame(bytes, name);
    if (!bytes.empty()) ExpectSame(std::string_view(bytes).substr(1), name + " (body)");
  }
  // The configuration files are JSON from outside too.
  for (const auto& [name, bytes] : FilesIn(fs::path(OX_SOURCE_DIR) / "tests/fuzz/corpus/config")) {
    ExpectTapeAgrees(bytes, name);
    if (!bytes.empty()) ExpectTapeAgrees(std::string_view(bytes).substr(1), name + " (body)");
  }
}

TEST(OnePassDecode, ConformanceCasesDecodeAsBefore) {
  const fs::path suite = fs::path(OX_SOURCE_DIR "/../shared/jsontestsuite/test_parsing");
  if (!fs::is_directory(suite)) GTEST_SKIP() << "JSON conformance cases not found at " << suite.string();
  const auto files = FilesIn(suite);
  ASSERT_FALSE(files.empty());
  for (const auto& [name, bytes] : files) ExpectSame(bytes, name);
}

constexpr std::string_view kGateway =
    R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"crn:v1:a/acct::gateway:g1","global":false,"id":"g1",)"
    R"("location":"us-south","name":"gw-1","resource_group":{"href":"https://rg/1","id":"rg1"},"status":"available"})";

std::string Page(const std::string& gateways) {
  return R"({"first":{"href":"https://h/v1/ostrel_gateways?limit=2"},"limit":2,)"
         R"("next":{"href":"https://h/v1/ostrel_gateways?limit=2&start=x"},"total_count":5,"ostrel_gateways":[)" +
         gateways + "]}";
}

TEST(OnePassDecode, EveryCutOfAPageDecodesAsBefore) {
  const std::string g(kGateway);
  const std::string page =
      Page(g + ",null,\n  " + R"({"name":"caf\u00e9 \ud83d\ude00","id":"x\"y"})" + "," + g);
  for (size_t n = 0; n <= page.size(); ++n) {
    ExpectSameEverywhere<GetOstrelGatewaysOKBody, Gateway>(std::string_view(page).substr(0, n),
                                                           "the first " + std::to_string(n) + " bytes");
  }
}

std::string Nested(size_t depth, std::string_view inner) {
  return "{\"unknown\":" + std::string(depth - 1, '[') + std::string(inner) + std::string(depth - 1, ']') +
         "}";
}

// depth objects, each the only member of the one around it.
std::string NestedObjects(size_t depth) {
  std::string text;
  for (size_t k = 1; k < depth; ++k) text += R"({"limit":)";
  text += "{}";
  return text + std::string(depth - 1, '}');
}

TEST(OnePassDecode, AwkwardDocumentsDecodeAsBefore) {
  const std::string g(kGateway);
  const std::string nul(1, '\0');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a plain page", Page(g + "," + g)},
      {"null", "null"},
      {"an empty object", "{}"},
      {"white space around", " \t\r\n" + Page(g) + "\n "},
      // Nesting at the bound and one past it.
      {"nested to the bound", Nested(json::kMaxDepth, "1")},
      {"nested past the bound", Nested(json::kMaxDepth + 1, "1")},
      {"objects nested to the bound", NestedObjects(json::kMaxDepth)},
      {"objects nested past the bound", NestedObjects(json::kMaxDepth + 1)},
      {"arrays nested past the bound in a record", R"({"ostrel_gateways":[{"x":)" +
                                                       std::string(json::kMaxDepth, '[') +
                                                       std::string(json::kMaxDepth, ']') + "}]}"},
      // Keys that repeat, exactly or in another letter case, asked for or not.
      {"a repeated key", R"({"ostrel_gateways":[{"name":"a","name":"b"}]})"},
      {"a repeated key in another case", R"({"limit":1,"LIMIT":2})"},
      {"a repeated key holding null", R"({"ostrel_gateways":[{"name":"a","Name":null}]})"},
      {"a repeated key no field asks for", R"({"x":1,"X":2,"limit":3})"},
      {"a repeated key among many members",
       R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,)"
       R"("q":17,"limit":1,"Limit":2})"},
      {"many members, no key repeated",
       R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,)"
       R"("q":17,"limit":1})"},
      // Escapes in texts and keys.
      {"escapes in texts",
       R"({"ostrel_gateways":[{"name":"\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d","id":"\u0000"}]})"},
      {"an escaped key", R"({"ostrel_gateways":[{"n\u0061me":"a"}]})"},
      {"an escaped quote in a key", R"({"ostrel_gateways":[{"na\"me":"a","name":"b"}]})"},
      {"an escaped date-time", R"({"ostrel_gateways":[{"created_at":"2020-03-31T10:00:00\u005a"}]})"},
      {"an unknown escape", R"({"ostrel_gateways":[{"name":"\q"}]})"},
      {"an escape cut short", R"({"ostrel_gateways":[{"name":"\u12"}]})"},
      // Surrogate pairs, whole and broken.
      {"a surrogate pair", R"({"ostrel_gateways":[{"name":"\ud83d\ude00"}]})"},
      {"a surrogate pair in upper case", R"({"ostrel_gateways":[{"name":"\uD83D\uDE00"}]})"},
      {"a lone high surrogate", R"({"ostrel_gateways":[{"name":"\ud83d"}]})"},
      {"a lone low surrogate", R"({"ostrel_gateways":[{"name":"\ude00x"}]})"},
      {"a high surrogate and no low one", R"({"ostrel_gateways":[{"name":"\ud83d\u0041"}]})"},
      {"two high surrogates", R"({"ostrel_gateways":[{"name":"\ud83d\ud83d"}]})"},
      {"a surrogate written in UTF-8", "{\"ostrel_gateways\":[{\"name\":\"\xed\xa0\xbd\"}]}"},
      // Numbers at and beyond the ranges.
      {"the 64-bit bounds", R"({"limit":9223372036854775807,"total_count":-9223372036854775808})"},
      {"past the 64-bit range", R"({"limit":9223372036854775808})"},
      {"past the double range, asked for", R"({"limit":1e400})"},
      {"past the double range, not asked for", R"({"unknown":-1e400,"limit":2})"},
      {"a fraction", R"({"limit":1.5})"},
      {"a number of 400 digits", R"({"unknown":)" + std::string(400, '7') + R"(,"limit":1})"},
      {"a leading zero", R"({"limit":01})"},
      {"minus zero", R"({"limit":-0})"},
      {"a point and no digits", R"({"limit":1.})"},
      {"a minus alone", R"({"limit":-})"},
      // Text after the document, and documents cut short.
      {"text after the document", Page(g) + "x"},
      {"a second document", Page(g) + Page(g)},
      {"a comma after the last element", Page(g + ",")},
      {"a comma after the last member", R"({"limit":1,})"},
      {"cut in a key", R"({"lim)"},
      {"cut after a colon", R"({"limit":)"},
      {"cut in a text", R"({"ostrel_gateways":[{"name":"gw)"},
      {"cut in an escape", R"({"ostrel_gateways":[{"name":"\)"},
      {"cut in a literal", R"({"ostrel_gateways":[{"global":tr)"},
      {"nothing", ""},
      {"only white space", " \n"},
      // A byte order mark, NUL bytes and bytes that are not UTF-8.
      {"a byte order mark", "\xef\xbb\xbf" + Page(g)},
      {"a NUL byte after the document", Page(g) + nul},
      {"a NUL byte between members", R"({"limit":1)" + nul + R"(,"total_count":2})"},
      {"a NUL byte in a text", R"({"ostrel_gateways":[{"name":"a)" + nul + R"("}]})"},
      {"a control character in a text", R"({"ostrel_gateways":[{"name":"a)"
                                        "\x1f"
                                        R"("}]})"},
      {"a Latin-1 byte in a text", R"({"ostrel_gateways":[{"name":")"
                                   "\xe9"
                                   R"("}]})"},
      {"an overlong form in a key", "{\"\xc0\xaf\":1}"},
      {"UTF-8 cut short at the end of a text", R"({"ostrel_gateways":[{"name":")"
                                               "\xe4\xb8"
                                               R"("}]})"},
      // Values of the wrong type, left to the parsed form.
      {"a text for a number", R"({"limit":"1"})"},
      {"an object for a list", R"({"ostrel_gateways":{}})"},
      {"a number in a list", R"({"ostrel_gateways":[1]})"},
      {"a text for a bool", R"({"ostrel_gateways":[{"global":"yes"}]})"},
      {"a number for a text", R"({"ostrel_gateways":[{"name":7}]})"},
      {"a text that is no date-time", R"({"ostrel_gateways":[{"created_at":"yesterday"}]})"},
      {"a text for a record", R"({"ostrel_gateways":[{"resource_group":"rg"}]})"},
      {"an array for a document", "[]"},
      {"a text for a document", R"("text")"},
      {"a literal for a document", "true"},
  };
  for (const auto& [name, bytes] : cases) ExpectSame(bytes, name);
}

TEST(OnePassDecode, TakesThePagesAListingReceives) {
  // The cases the one pass exists for must not fall back.
  const std::string g(kGateway);
  const std::string pages[] = {
      Page(g + "," + g + ",null"),
      Page(""),
      R"({"ostrel_gateways":null,"first":null,"next":null,"total_count":null})",
      R"({"ostrel_gateways":[{"name":"tab\there","resource_group":{"id":"r"},"extra":[1,{"x":[]}]}]})",
  };
  for (const auto& page : pages) {
    GetOstrelGatewaysOKBody body;
    EXPECT_TRUE(DecodeOnePass(page, body)) << page;
  }
  // A tape is reused from page to page: a short page after a long one is
  // read from its own nodes only.
  GetOstrelGatewaysOKBody body;
  ASSERT_TRUE(DecodeOnePass(Page(g + "," + g + "," + g), body));
  ASSERT_TRUE(DecodeOnePass(Page(R"({"id":"only"})"), body));
  ASSERT_TRUE(body.OstrelGateways.has_value());
  ASSERT_EQ(body.OstrelGateways->size(), 1u);
  EXPECT_EQ((*body.OstrelGateways)[0]->ID, "only");
}

TEST(OnePassDecode, AnAnswerOfMoreValuesThanATapeTakesIsDecodedTheTwoPassWay) {
  // Values under a member no record reads cost the tape a node each: an
  // answer with more of them than a tape takes is decoded as before, and
  // the tape keeps no table of them.
  const auto with_junk = [](size_t values) {
    std::string junk;
    junk.reserve(2 * values);
    for (size_t k = 0; k < values; ++k) junk += k == 0 ? "0" : ",0";
    return R"({"ostrel_gateways":[)" + std::string(kGateway) + R"(],"junk":[)" + junk + "]}";
  };
  const struct {
    size_t values;
    bool taken;
  } cases[] = {{json::raw::Tape::kMaxNodes / 2, true}, {json::raw::Tape::kMaxNodes, false},
               {4 * json::raw::Tape::kMaxNodes, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    const std::string doc = with_junk(c.values);
    ASSERT_TRUE(json::Validate(doc));
    json::raw::Tape tape;
    EXPECT_EQ(tape.Build(doc), c.taken);
    GetOstrelGatewaysOKBody one;
    EXPECT_EQ(DecodeOnePass(doc, one), c.taken);
    GetOstrelGatewaysOKBody by_unmarshal;
    GetOstrelGatewaysOKBody two;
    ASSERT_EQ(by_unmarshal.UnmarshalBinary(doc), nullptr);
    ASSERT_EQ(TwoPass(doc, two), nullptr);
    EXPECT_EQ(Marshal(by_unmarshal), Marshal(two));
    ASSERT_TRUE(by_unmarshal.OstrelGateways.has_value());
    ASSERT_EQ(by_unmarshal.OstrelGateways->size(), 1u);
    EXPECT_EQ((*by_unmarshal.OstrelGateways)[0]->ID, "g1");
  }
}

TEST(OnePassDecode, ADecodeWhileTheThreadsTapeIsTakenTakesItsOwn) {
  const std::string outer_doc = R"({"limit":1,"x":[true]})";
  TapeLease outer;
  ASSERT_TRUE((*outer).Build(outer_doc));
  GetOstrelGatewaysOKBody body;
  ASSERT_TRUE(DecodeOnePass(Page(std::string(kGateway)), body));
  ASSERT_TRUE(body.OstrelGateways.has_value());
  EXPECT_EQ((*body.OstrelGateways)[0]->ID, "g1");
  // The outer tape still indexes its own document.
  EXPECT_EQ((*outer).Root().value, outer_doc);
  EXPECT_EQ((*outer).Root().count, 2u);
  EXPECT_EQ((*outer).Children((*outer).Root())[1].key, "x");
}

}  // namespace
}  // namespace one_pass_decode
