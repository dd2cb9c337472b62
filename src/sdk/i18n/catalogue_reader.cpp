#include "sdk/i18n/catalogue_reader.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/utf8.h"

namespace sdk::i18n {
namespace {

// The general reader: the JSON parser's events straight into the entries,
// without building a document. Nesting deeper than the catalogue's two
// levels is refused at once.
class CatalogueReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::pair<std::string, std::string>> entries;
  std::string error;

  bool null() override { return Scalar("null", nullptr); }
  bool boolean(bool) override { return Scalar("bool", nullptr); }
  bool number_integer(number_integer_t) override { return Scalar("number", nullptr); }
  bool number_unsigned(number_unsigned_t) override { return Scalar("number", nullptr); }
  bool number_float(number_float_t, const string_t&) override { return Scalar("number", nullptr); }
  bool string(string_t& val) override { return Scalar("string", &val); }
  bool binary(binary_t&) override { return Scalar("value", nullptr); }

  bool start_object(std::size_t) override {
    if (depth_ == 1) {
      ++depth_;
      id_.reset();
      translation_.clear();
      key_.clear();
      return true;
    }
    return Fail(depth_ == 0 ? "expected a JSON array of translations, got object" : Nested("object"));
  }
  bool key(string_t& val) override {
    key_ = val;
    return true;
  }
  bool end_object() override {
    --depth_;
    if (!id_) return Fail("translation entry without a text \"id\"");
    entries.emplace_back(std::move(*id_), std::move(translation_));
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) {
      ++depth_;
      return true;
    }
    return Fail(depth_ == 1 ? "translation entry is array, not an object" : Nested("array"));
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.empty()) {
      std::string what = ex.what();
      // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
      if (!what.empty() && what[0] == '[' && what.find("] ") != std::string::npos)
        what.erase(0, what.find("] ") + 2);
      error = "invalid JSON: " + what;
    }
    return false;
  }

 private:
  bool Scalar(const char* type, string_t* text) {
    if (depth_ == 0) return Fail(std::string("expected a JSON array of translations, got ") + type);
    if (depth_ == 1) return Fail(std::string("translation entry is ") + type + ", not an object");
    if (key_ == "id") {
      if (text == nullptr) return Fail("translation entry without a text \"id\"");
      id_ = std::move(*text);
    } else if (key_ == "translation") {
      if (text != nullptr) {
        translation_ = std::move(*text);
      } else if (std::string(type) != "null") {
        return Fail("translation of \"" + id_.value_or("") + "\" is " + type + ", not a text");
      }
    }
    return true;
  }
  std::string Nested(const std::string& type) {
    return key_ == "translation" ? "translation of \"" + id_.value_or("") + "\" is " + type + ", not a text"
                                 : "translation entry member \"" + key_ + "\" is " + type + ", not a text";
  }
  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }

  int depth_ = 0;
  std::string key_;
  std::optional<std::string> id_;
  std::string translation_;
};

// The bytes a catalogue text holds as they are: ASCII from the space up,
// except the quote and the backslash.
constexpr auto kPlain = [] {
  struct Table {
    bool set[256] = {};
    constexpr bool operator[](unsigned char c) const { return set[c]; }
  } t;
  for (int c = 0x20; c < 0x80; ++c) t.set[c] = c != '"' && c != '\\';
  return t;
}();

// The direct scan. Accepts only: white space, "[", objects whose members are
// exactly "id" and "translation" (each once, any order) with text values,
// "," and "]". Texts must be valid UTF-8 without control characters; escapes
// are the JSON ones, \u with surrogate pairs included.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool Catalogue(CatalogueEntries& out) {
    Space();
    if (!Eat('[')) return false;
    Space();
    if (Eat(']')) return End();
    for (;;) {
      std::string id, translation;
      if (!Entry(id, translation)) return false;
      out.emplace_back(std::move(id), std::move(translation));
      Space();
      if (Eat(']')) return End();
      if (!Eat(',')) return false;
      Space();
    }
  }

 private:
  bool Entry(std::string& id, std::string& translation) {
    if (!Eat('{')) return false;
    bool have_id = false, have_translation = false;
    for (;;) {
      Space();
      std::string key;
      if (!String(key)) return false;
      Space();
      if (!Eat(':')) return false;
      Space();
      if (key == "id" && !have_id) {
        if (!String(id)) return false;
        have_id = true;
      } else if (key == "translation" && !have_translation) {
        if (!String(translation)) return false;
        have_translation = true;
      } else {
        return false;
      }
      Space();
      if (Eat('}')) return have_id && have_translation;
      if (!Eat(',')) return false;
    }
  }

  bool String(std::string& out) {
    if (!Eat('"')) return false;
    out.clear();
    for (;;) {
      // Copy the plain run up to the next quote, backslash, control or non-ASCII byte.
      size_t run = i_;
      while (run < s_.size() && kPlain[static_cast<unsigned char>(s_[run])]) ++run;
      out.append(s_, i_, run - i_);
      i_ = run;
      if (i_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8(out)) return false;
        continue;
      }
      // A backslash.
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (!Eat('\\') || !Eat('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          base::AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  // One well-formed UTF-8 sequence (no overlong forms, no surrogates, at most U+10FFFF).
  bool Utf8(std::string& out) {
    const auto b0 = static_cast<unsigned char>(s_[i_]);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i_ + n > s_.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s_[i_ + k]);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    out.append(s_, i_, n);
    i_ += n;
    return true;
  }

  bool Hex4(uint32_t& v) {
    if (i_ + 4 > s_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool End() {
    Space();
    return i_ == s_.size();
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

bool ScanCatalogue(std::string_view bytes, CatalogueEntries& out) {
  out.clear();
  if (Scanner(bytes).Catalogue(out)) return true;
  out.clear();
  return false;
}

base::Result<CatalogueEntries> ParseCatalogue(std::string_view bytes) {
  CatalogueReader reader;
  const bool ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
  if (!ok || !reader.error.empty())
    return base::MakeError(reader.error.empty() ? "invalid JSON" : reader.error);
  return std::move(reader.entries);
}

base::Result<CatalogueEntries> ReadCatalogue(std::string_view bytes) {
  CatalogueEntries entries;
  if (ScanCatalogue(bytes, entries)) return entries;
  return ParseCatalogue(bytes);
}

}  // namespace sdk::i18n
