/*
 * Turns catalogue text into (id, translation) pairs while the parser is still reading. depth_
 * steers it: 0 is outside the array, 1 inside the array and 2 inside an entry, and each event that
 * does not belong at its depth is refused. start_object clears the entry's state, key and Scalar
 * fill it, and end_object appends the pair. A callback that returns false stops the parse, and
 * ReadCatalogue then returns the recorded error.
 */
#include "sdk/i18n/catalogue_reader.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace sdk::i18n {
namespace {

// The JSON parser's events straight into the entries, without building a
// document. Nesting deeper than the catalogue's two levels is refused at once.
class CatalogueReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::pair<std::string, std::string>> entries;
  std::string error;

  // The scalar events differ only in the type name used for errors. Only string passes a pointer,
  // so a null pointer tells Scalar that the value is not a text.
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
      // Without this reset an entry lacking a member would take over the value of the entry before
      // it.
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
    // The optional separates a missing id, which is refused, from an empty one, which is accepted.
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
    // A reason recorded earlier is kept, as it is more exact than the parser's.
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
  // Inside an entry, scalar members other than "id" and "translation" are skipped without an
  // error, whereas an object or array is refused under any key. A repeated "id" replaces the
  // earlier one.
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
        // id_ has no value yet when the translation comes before the id, so the message then names
        // "".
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

}  // namespace

base::Result<CatalogueEntries> ReadCatalogue(std::string_view bytes) {
  CatalogueReader reader;
  const bool ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
  // On failure the entries read so far are dropped with the reader; the caller gets all of them or
  // none.
  if (!ok || !reader.error.empty())
    return base::MakeError(reader.error.empty() ? "invalid JSON" : reader.error);
  return std::move(reader.entries);
}

}  // namespace sdk::i18n
