// Every message id the program names literally (T("…"), T("…", {…}), a
// qualified plugin::i18n::T or sdk::i18n::T, and the command descriptions
// that Make hands to T) must exist in every catalogue of its kind: the
// plug-in's T looks in resources/i18n/plugin, the SDK's in
// resources/i18n/sdk. A missing id shows the English id to every user of
// that locale (two plug-in ids are known to be en_US only and stay so). The sources are read at test time, so a new call is checked
// without a list kept by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "i18n/catalogue_ids.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { kPlugin, kSdk };

const char* KindName(Kind k) { return k == Kind::kPlugin ? "plugin" : "sdk"; }

struct Token {
  enum Type { kIdentifier, kString, kPunct, kOther } type;
  std::string text;  // a string literal decoded
  int line;
};

// Decodes the escape sequences of an ordinary literal's body.
std::string Unescape(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char c = body[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case 'x': {
        std::string hex;
        while (i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1])) != 0) hex += body[++i];
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        break;
      }
      default: out += c;  // \" \' \\ \?
    }
  }
  return out;
}

// A C++ source as tokens, comments dropped, string literals decoded (raw
// strings and encoding prefixes included), preprocessor lines kept as
// ordinary tokens.
std::vector<Token> Tokenize(const std::string& src) {
  std::vector<Token> tokens;
  int line = 1;
  size_t i = 0;
  auto ident_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  while (i < src.size()) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
    } else if (src.compare(i, 2, "//") == 0) {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (src.compare(i, 2, "/*") == 0) {
      const size_t end = src.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? src.size() : end + 2;
      line += static_cast<int>(std::count(src.begin() + static_cast<long>(i), src.begin() + static_cast<long>(stop), '\n'));
      i = stop;
    } else if (ident_char(c)) {
      size_t j = i;
      const bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;  // digit separators: 1'000
      while (j < src.size() && (ident_char(src[j]) || (number && (src[j] == '\'' || src[j] == '.')))) ++j;
      std::string word = src.substr(i, j - i);
      // An encoding prefix or R followed by a quote starts a literal.
      const bool prefix = word == "R" || word == "u8" || word == "u" || word == "U" || word == "L" ||
                          word == "u8R" || word == "uR" || word == "UR" || word == "LR";
      if (prefix && j < src.size() && src[j] == '"') {
        if (word.back() == 'R') {
          const size_t open = src.find('(', j);
          const std::string delim = ")" + src.substr(j + 1, open - j - 1) + "\"";
          const size_t close = src.find(delim, open);
          const std::string body = src.substr(open + 1, close - open - 1);
          tokens.push_back({Token::kString, body, line});
          line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
          i = close + delim.size();
          continue;
        }
        i = j;  // the quote is read next as an ordinary literal
        continue;
      }
      tokens.push_back({std::isdigit(static_cast<unsigned char>(c)) != 0 ? Token::kOther : Token::kIdentifier, word, line});
      i = j;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < src.size() && src[j] != c) j += src[j] == '\\' ? 2 : 1;
      if (c == '"') tokens.push_back({Token::kString, Unescape(src.substr(i + 1, j - i - 1)), line});
      else tokens.push_back({Token::kOther, src.substr(i, j - i + 1), line});
      i = j + 1;
    } else if (src.compare(i, 2, "::") == 0 || src.compare(i, 2, "->") == 0) {
      tokens.push_back({Token::kPunct, src.substr(i, 2), line});
      i += 2;
    } else {
      tokens.push_back({Token::kPunct, std::string(1, c), line});
      ++i;
    }
  }
  return tokens;
}

struct Use {
  Kind kind;
  std::string id;
  int line;
  std::string wrapper;  // empty: a call of T itself
};

// A wrapper that hands one of its arguments to T unchanged.
struct Wrapper {
  std::string function;
  size_t argument;  // 0-based
};
// None today: the commands' descriptions, once literal arguments of a
// catalogue helper, are data of the command table now, and
// command_table_test checks them against every catalogue.
const std::vector<Wrapper> kWrappers = {};

// The literal at tokens[at], joined with the literals right after it; nullopt
// when tokens[at] is no literal or the expression goes on past the literals
// (T(prefix + x) names no fixed id).
std::optional<std::string> LiteralAt(const std::vector<Token>& t, size_t at) {
  std::string id;
  size_t j = at;
  while (j < t.size() && t[j].type == Token::kString) id += t[j++].text;
  if (j == at || j == t.size()) return std::nullopt;
  if (t[j].text != "," && t[j].text != ")") return std::nullopt;
  return id;
}

// Every literal id in one file. `path_kind` is the T a bare or
// i18n::-qualified name means by where the file lives; a using-declaration
// of the other one in the file wins over that.
std::vector<Use> FindUses(const std::string& source, Kind path_kind) {
  const std::vector<Token> t = Tokenize(source);
  std::optional<Kind> using_kind;
  for (size_t i = 0; i + 5 < t.size(); ++i) {
    if (t[i].text == "using" && t[i + 2].text == "::" && t[i + 3].text == "i18n" && t[i + 4].text == "::" &&
        t[i + 5].text == "T") {
      using_kind = t[i + 1].text == "sdk" ? Kind::kSdk : Kind::kPlugin;
    }
  }
  std::vector<Use> uses;
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i].type != Token::kIdentifier || t[i + 1].text != "(") continue;
    if (i > 0 && (t[i - 1].text == "." || t[i - 1].text == "->")) continue;
    if (t[i].text == "T") {
      Kind kind = using_kind.value_or(path_kind);
      if (i >= 2 && t[i - 1].text == "::") {
        if (t[i - 2].text != "i18n") continue;  // some other T
        if (i >= 4 && t[i - 3].text == "::") {
          if (t[i - 4].text == "sdk") kind = Kind::kSdk;
          if (t[i - 4].text == "plugin") kind = Kind::kPlugin;
        } else {
          kind = path_kind;
        }
      }
      if (auto id = LiteralAt(t, i + 2)) uses.push_back({kind, *id, t[i + 2].line, ""});
      continue;
    }
    for (const Wrapper& w : kWrappers) {
      if (t[i].text != w.function) continue;
      // Walk to the argument at depth one.
      size_t j = i + 2, arg = 0;
      int depth = 0;
      while (j < t.size() && arg < w.argument) {
        const std::string& x = t[j].text;
        if (t[j].type == Token::kPunct && (x == "(" || x == "{" || x == "[")) ++depth;
        if (t[j].type == Token::kPunct && (x == ")" || x == "}" || x == "]")) {
          if (depth == 0) break;
          --depth;
        }
        if (depth == 0 && t[j].type == Token::kPunct && x == ",") ++arg;
        ++j;
      }
      if (arg == w.argument) {
        if (auto id = LiteralAt(t, j)) uses.push_back({using_kind.value_or(path_kind), *id, t[j].line, w.function});
      }
    }
  }
  return uses;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// locale file name -> its ids, for one kind.
std::map<std::string, std::set<std::string>> Catalogues(Kind kind) {
  std::map<std::string, std::set<std::string>> out;
  const fs::path dir = fs::path(OX_SOURCE_DIR) / "resources/i18n" / KindName(kind);
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 9 || name.compare(name.size() - 9, 9, ".all.json") != 0) continue;
    const auto doc = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
    std::set<std::string>& ids = out[name];
    if (!doc.is_array()) {
      ADD_FAILURE() << e.path() << " is not a JSON array";
      continue;
    }
    for (const auto& item : doc) {
      if (item.is_object() && item.contains("id") && item["id"].is_string()) ids.insert(item["id"].get<std::string>());
    }
  }
  return out;
}

struct Case {
  const char* name;
  const char* source;
  Kind path_kind;
  std::vector<std::pair<Kind, std::string>> want;
};

TEST(MessageIds, TheScannerFindsEveryFormOfCall) {
  const Case cases[] = {
      {"bare, with arguments, concatenated",
       "using plugin::i18n::T;\n"
       "std::string F() { return T(\"Zero\"); }\n"
       "auto a = T(\"One\");\n"
       "auto b = T(\"Two {{.X}}\", {{\"X\", x}});\n"
       "auto c = T(\"Thr\" \"ee\"\n   \"!\");\n",
       Kind::kSdk,
       {{Kind::kPlugin, "Zero"}, {Kind::kPlugin, "One"}, {Kind::kPlugin, "Two {{.X}}"}, {Kind::kPlugin, "Three!"}}},
      {"qualified names pick their catalogue",
       "x = plugin::i18n::T(\"P\"); y = sdk::i18n::T(\"S\"); z = i18n::T(\"Here\");",
       Kind::kSdk,
       {{Kind::kPlugin, "P"}, {Kind::kSdk, "S"}, {Kind::kSdk, "Here"}}},
      {"escapes and raw strings are decoded",
       "T(\"\\nEnter a \\\"number\\\"\\t\\\\\"); T(R\"x(a \"b\" \\n)x\");",
       Kind::kPlugin,
       {{Kind::kPlugin, "\nEnter a \"number\"\t\\"}, {Kind::kPlugin, "a \"b\" \\n"}}},
      {"comments, declarations, members and computed ids are no calls",
       "// T(\"in a comment\")\n/* T(\"in a block\") */\n"
       "std::string T(const std::string& id);\nCommand Make(const std::string& a, const std::string& b,\n"
       "    const std::string& c, const std::string& description);\n"
       "s.T(\"member\"); p->T(\"pointer\"); other::T(\"elsewhere\");\n"
       "T(description); T(\"prefix: \" + err); auto s = \"T(\\\"in a string\\\")\";\n",
       Kind::kPlugin,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<Kind, std::string>> got;
    for (const Use& u : FindUses(c.source, c.path_kind)) got.emplace_back(u.kind, u.id);
    EXPECT_EQ(got, c.want);
  }
}

TEST(MessageIds, EveryLiteralIdIsInEveryCatalogueOfItsKind) {
  const fs::path src = fs::path(OX_SOURCE_DIR) / "src";
  std::map<Kind, std::map<std::string, std::set<std::string>>> catalogues = {
      {Kind::kPlugin, Catalogues(Kind::kPlugin)}, {Kind::kSdk, Catalogues(Kind::kSdk)}};
  for (const auto& [kind, files] : catalogues) {
    ASSERT_FALSE(files.empty()) << "no " << KindName(kind) << " catalogues";
  }
  std::map<Kind, size_t> found;
  std::set<std::string> wrappers_seen;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string rel = fs::relative(e.path(), src).generic_string();
    const std::string text = ReadFile(e.path());
    const Kind path_kind = rel.rfind("sdk/", 0) == 0 ? Kind::kSdk : Kind::kPlugin;
    for (const Use& u : FindUses(text, path_kind)) {
      ++found[u.kind];
      if (!u.wrapper.empty()) wrappers_seen.insert(u.wrapper);
      for (const auto& [file, ids] : catalogues[u.kind]) {
        // Known and kept: two ids only en_US has (catalogue_files_test.cpp).
        if (u.kind == Kind::kPlugin && file != "en_US.all.json" && i18n_test::kEnglishOnlyIds.count(u.id) != 0) continue;
        EXPECT_TRUE(ids.count(u.id) != 0) << "src/" << rel << ":" << u.line << ": the " << KindName(u.kind)
                                          << " message id " << nlohmann::json(u.id).dump() << " is missing from "
                                          << "resources/i18n/" << KindName(u.kind) << "/" << file;
      }
    }
  }
  // A scan that finds nothing checks nothing: the patterns above must still
  // match how the sources call T.
  EXPECT_GT(found[Kind::kPlugin], 0u);
  EXPECT_GT(found[Kind::kSdk], 0u);
  for (const Wrapper& w : kWrappers) {
    EXPECT_TRUE(wrappers_seen.count(w.function) != 0)
        << w.function << " is no longer called with literal ids: update kWrappers to how ids now reach T";
  }
}

}  // namespace
