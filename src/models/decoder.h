// Decoding JSON into the service's records, leniently: keys matched to
// fields ignoring letter case, unknown keys ignored, null meaning absent or
// empty. A value of the wrong JSON type fails the whole decode; the record
// being decoded is then left as it was (decoding always fills a fresh
// record and moves it into place only on success).
//
// A record R takes part by offering
//   static constexpr std::string_view kName;   // for error texts
//   void DecodeFields(ObjectReader& r);        // one reader call per field
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "models/date_time.h"
#include "models/list.h"

namespace models {

// The error of a JSON value whose type does not fit the field.
class DecodeError : public base::Error {
 public:
  explicit DecodeError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override { return text_; }

 private:
  std::string text_;
};

// The most records a list's vector is given room for before it fills
// (ObjectReader::Records); more still fit, the vector then grows.
inline constexpr size_t kMaxRecordsReserved = 512;

// "json: cannot decode <type> into field <path> of type <want>"
base::ErrorPtr TypeMismatch(const base::json::Value& v, std::string_view path, std::string_view want);

// The members of one JSON object in the text of a document that
// base::json::Validate accepted, found without building the document: each
// key (as written, quotes removed) and the text of its value.
class RawObject {
 public:
  struct Member {
    std::string_view key;
    std::string_view value;
  };

  // Indexes the object that opens at the start of text; the text may run on
  // past the object's end. False when a key holds an escape (its written
  // form is not its text).
  // outer, when given, holds the document's outer containers.
  bool Index(std::string_view text, const base::json::raw::OuterSpans* outer = nullptr);
  // The length of the indexed object's text, up to its closing brace.
  size_t Length() const { return length_; }

  // The value of the one member whose key equals name, exactly or ignoring
  // letter case; empty when there is none. False when several keys match.
  bool Find(std::string_view name, std::string_view& value) const;

 private:
  const Member& At(size_t k) const { return k < kInline ? inline_[k] : more_[k - kInline]; }

  static constexpr size_t kInline = 16;
  Member inline_[kInline];
  std::vector<Member> more_;
  size_t count_ = 0;
  size_t length_ = 0;
  bool unique_ = true;         // no two keys match each other
  mutable size_t cursor_ = 0;  // where the next lookup starts
};

// The members of one JSON object of a document that a base::json::raw::Tape
// checked and indexed: each key (as written, quotes removed) and the node of
// its value.
class TapeObject {
 public:
  using Node = base::json::raw::Node;

  // Takes the object's members from the tape. False when a key holds an
  // escape (its written form is not its text).
  bool Index(const base::json::raw::Tape& tape, const Node& object);
  const base::json::raw::Tape& Tape() const { return *tape_; }

  // The member whose key equals name, exactly or ignoring letter case; null
  // when there is none. False when several keys match.
  bool Find(std::string_view name, const Node*& member) const;

 private:
  const base::json::raw::Tape* tape_ = nullptr;
  const Node* members_ = nullptr;
  size_t count_ = 0;
  bool unique_ = true;         // no two keys match each other
  mutable size_t cursor_ = 0;  // where the next lookup starts
};

// Reads the fields of one JSON object. After the first failure every
// further call does nothing, and Error() returns that failure.
//
// Over a RawObject the reader takes only the plain cases (no duplicate
// keys, values of the field's type, texts that read as date-times); in any
// other case it fails with GiveUp(), and the caller decodes the document
// again from its parsed form, which gives the exact verdict.
class ObjectReader {
 public:
  // object must be a JSON object; path names it in error texts.
  ObjectReader(const base::json::Value& object, std::string path) : object_(&object), path_(std::move(path)) {}
  explicit ObjectReader(const RawObject& object) : raw_(&object) {}
  explicit ObjectReader(const TapeObject& object) : tape_(&object) {}

  // The failure of a reader over a RawObject or a TapeObject.
  static const base::ErrorPtr& GiveUp();

  ObjectReader& Text(std::string_view key, std::string& field);
  ObjectReader& OptionalText(std::string_view key, std::optional<std::string>& field);
  ObjectReader& Bool(std::string_view key, bool& field);
  ObjectReader& OptionalBool(std::string_view key, std::optional<bool>& field);
  // Whole numbers within the 64-bit range; a fraction or exponent fails.
  ObjectReader& Int64(std::string_view key, int64_t& field);
  ObjectReader& OptionalInt64(std::string_view key, std::optional<int64_t>& field);
  ObjectReader& Time(std::string_view key, DateTime& field);

  template <class R>
  ObjectReader& Record(std::string_view key, std::optional<R>& field);
  template <class R>
  ObjectReader& Records(std::string_view key, List<R>& field);

  const base::ErrorPtr& Error() const { return err_; }

 private:
  // The member for key, or null when it is absent or null (or after a
  // failure).
  const base::json::Value* Find(std::string_view key) const;
  // The same over a RawObject: the value's text, empty when absent or null.
  std::string_view FindRaw(std::string_view key);
  // The same over a TapeObject: the value's node, null when absent or null.
  const TapeObject::Node* FindNode(std::string_view key);
  // The same over either in-place object: the value as written and whether a
  // string holds an escape; nothing when absent or null.
  struct InPlaceValue {
    std::string_view value;
    bool escaped = false;
  };
  std::optional<InPlaceValue> FindInPlace(std::string_view key);
  bool InPlace() const { return tape_ != nullptr || raw_ != nullptr; }
  std::string PathOf(std::string_view key) const { return path_ + "." + std::string(key); }
  void Fail(base::ErrorPtr err) {
    if (!err_) err_ = std::move(err);
  }

  const base::json::Value* object_ = nullptr;
  const RawObject* raw_ = nullptr;
  const TapeObject* tape_ = nullptr;
  std::string path_;
  base::ErrorPtr err_;
};

// Decodes one JSON value into out: an object fills a fresh record, null
// gives an empty record, anything else fails. On failure out is unchanged.
template <class R>
base::ErrorPtr DecodeValue(const base::json::Value& v, const std::string& path, R& out) {
  if (v.is_null()) {
    out = R{};
    return nullptr;
  }
  if (!v.is_object()) return TypeMismatch(v, path, R::kName);
  R fresh{};
  ObjectReader reader(v, path);
  fresh.DecodeFields(reader);
  if (reader.Error()) return reader.Error();
  out = std::move(fresh);
  return nullptr;
}

// Decodes the object that opens at the start of text (in a document that
// base::json::Validate accepted; the text may run on past the object) into
// a fresh record; false when the reader gave up. length, when given, is set
// to the length of the object's text.
template <class R>
bool DecodeRaw(std::string_view text, R& out, size_t* length = nullptr,
               const base::json::raw::OuterSpans* outer = nullptr) {
  RawObject members;
  if (!members.Index(text, outer)) return false;
  R fresh{};
  ObjectReader reader(members);
  fresh.DecodeFields(reader);
  if (reader.Error()) return false;
  out = std::move(fresh);
  if (length != nullptr) *length = members.Length();
  return true;
}

// Fills fresh, a record as R{} makes it, from the object node of a
// document that tape indexed; false when the reader gave up (fresh is then
// partly filled).
template <class R>
bool FillFromTape(const base::json::raw::Tape& tape, const base::json::raw::Node& object, R& fresh) {
  TapeObject members;
  if (!members.Index(tape, object)) return false;
  ObjectReader reader(members);
  fresh.DecodeFields(reader);
  return !reader.Error();
}

// A tape for one document at a time, reused from document to document of
// the thread (a decode within a decode takes a tape of its own).
class TapeLease {
 public:
  TapeLease();
  ~TapeLease();
  TapeLease(const TapeLease&) = delete;
  TapeLease& operator=(const TapeLease&) = delete;
  base::json::raw::Tape& operator*() const { return *tape_; }

 private:
  std::unique_ptr<base::json::raw::Tape> own_;  // while the thread's tape is taken
  base::json::raw::Tape* tape_;
};

// Decodes a plain document in one pass: its text checked and indexed
// together (base::json::raw::Tape, which takes exactly what
// base::json::Validate takes), then its fields read from the index. Takes
// what DecodeDirect takes, with the same record; false leaves out unchanged
// and means that the two-pass way (and after it the parsed form) must decide.
template <class R>
bool DecodeOnePass(std::string_view bytes, R& out) {
  TapeLease lease;
  base::json::raw::Tape& tape = *lease;
  if (!tape.Build(bytes)) return false;
  const base::json::raw::Node& root = tape.Root();
  if (root.value.front() == 'n') {  // null, the only value of a valid document that starts so
    out = R{};
    return true;
  }
  if (root.value.front() != '{') return false;
  R fresh{};
  if (!FillFromTape(tape, root, fresh)) return false;
  out = std::move(fresh);
  return true;
}

// Decodes a plain document straight from its text: an object whose fields
// all read without a doubt, or null. False leaves out unchanged and means
// that the parsed form must decide.
template <class R>
bool DecodeDirect(std::string_view bytes, R& out) {
  base::json::raw::OuterSpans outer;
  if (!base::json::Validate(bytes, outer)) return false;
  // A valid document is one value with nothing but white space around it.
  const size_t at = base::json::raw::SkipSpace(bytes, 0);
  size_t end = bytes.size();
  while (end > at && base::json::raw::IsSpace(bytes[end - 1])) --end;
  const std::string_view doc = bytes.substr(at, end - at);
  if (doc == "null") {
    out = R{};
    return true;
  }
  return doc.front() == '{' && DecodeRaw(doc, out, nullptr, &outer);
}

// Parses bytes and decodes the document into out (see DecodeValue). A
// number beyond the range of a double does not refuse the document: under a
// key that matches no field it is ignored like any other value; read into a
// field it fails the decode as a value that does not fit.
template <class R>
base::ErrorPtr Unmarshal(std::string_view bytes, R& out) {
  if (DecodeOnePass(bytes, out)) return nullptr;
  if (DecodeDirect(bytes, out)) return nullptr;
  auto doc = base::json::Parse(bytes, base::json::kMaxDepth, base::json::OutOfRange::kInfinity);
  if (!doc) return doc.error();
  if (!doc->is_null() && !doc->is_object()) {
    return base::Make<DecodeError>("json: cannot decode " + base::json::TypeName(*doc) +
                                   " into a value of type " + std::string(R::kName));
  }
  return DecodeValue(*doc, std::string(R::kName), out);
}

// The record's compact JSON encoding.
template <class R>
std::string Marshal(const R& record) {
  base::json::Writer w;
  record.Encode(w);
  return w.Take();
}

// An absent record marshals to no bytes.
template <class R>
std::string Marshal(const std::optional<R>& record) {
  return record ? Marshal(*record) : std::string();
}

template <class R>
ObjectReader& ObjectReader::Record(std::string_view key, std::optional<R>& field) {
  if (tape_ != nullptr) {
    const TapeObject::Node* node = FindNode(key);
    if (node == nullptr) return *this;
    R nested{};
    if (node->value.front() != '{' || !FillFromTape(tape_->Tape(), *node, nested)) {
      Fail(GiveUp());
      return *this;
    }
    field = std::move(nested);
    return *this;
  }
  if (raw_ != nullptr) {
    const std::string_view text = FindRaw(key);
    if (text.empty()) return *this;
    R nested{};
    if (text.front() != '{' || !DecodeRaw(text, nested)) {
      Fail(GiveUp());
      return *this;
    }
    field = std::move(nested);
    return *this;
  }
  const base::json::Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_object()) {
    Fail(TypeMismatch(*v, PathOf(key), R::kName));
    return *this;
  }
  R nested{};
  if (auto err = DecodeValue(*v, PathOf(key), nested)) {
    Fail(std::move(err));
    return *this;
  }
  field = std::move(nested);
  return *this;
}

template <class R>
ObjectReader& ObjectReader::Records(std::string_view key, List<R>& field) {
  if (tape_ != nullptr) {
    const TapeObject::Node* node = FindNode(key);
    if (node == nullptr) return *this;
    if (node->value.front() != '[') {
      Fail(GiveUp());
      return *this;
    }
    const base::json::raw::Tape& tape = tape_->Tape();
    const TapeObject::Node* elements = tape.Children(*node);
    Items<R> items;
    items.reserve(node->count);
    for (size_t k = 0; k < node->count; ++k) {
      const TapeObject::Node& e = elements[k];
      if (e.value.front() == 'n') {  // null
        items.emplace_back(std::nullopt);
        continue;
      }
      // Decoded where it stays: a failure drops the whole list.
      if (e.value.front() != '{' || !FillFromTape(tape, e, *items.emplace_back(std::in_place))) {
        Fail(GiveUp());
        return *this;
      }
    }
    field = std::move(items);
    return *this;
  }
  if (raw_ != nullptr) {
    const std::string_view text = FindRaw(key);
    if (text.empty()) return *this;
    if (text.front() != '[') {
      Fail(GiveUp());
      return *this;
    }
    Items<R> items;
    size_t pos = base::json::raw::SkipSpace(text, 1);
    while (pos < text.size() && text[pos] != ']') {
      size_t end = pos;
      if (text[pos] == '{') {
        // The record's own indexing finds where it ends.
        R item{};
        size_t length = 0;
        if (!DecodeRaw(text.substr(pos), item, &length)) {
          Fail(GiveUp());
          return *this;
        }
        if (items.empty()) {
          // The records of a page are alike: room for as many more as the
          // rest of the list could hold at the first one's size (within
          // reason), so the vector is not regrown and copied as it fills.
          // Room never filled is never touched.
          items.reserve(std::min<size_t>(1 + (text.size() - pos) / (length + 1), kMaxRecordsReserved));
        }
        items.emplace_back(std::move(item));
        end = pos + length;
      } else {
        end = base::json::raw::SkipValue(text, pos);
        if (text.substr(pos, end - pos) != "null") {
          Fail(GiveUp());
          return *this;
        }
        items.emplace_back(std::nullopt);
      }
      pos = base::json::raw::SkipSpace(text, end);
      if (pos < text.size() && text[pos] == ',') pos = base::json::raw::SkipSpace(text, pos + 1);
    }
    field = std::move(items);
    return *this;
  }
  const base::json::Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_array()) {
    Fail(TypeMismatch(*v, PathOf(key), "array of " + std::string(R::kName)));
    return *this;
  }
  Items<R> items;
  items.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    const base::json::Value& e = (*v)[i];
    const std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    if (e.is_null()) {
      items.emplace_back(std::nullopt);
      continue;
    }
    if (!e.is_object()) {
      Fail(TypeMismatch(e, path, R::kName));
      return *this;
    }
    R item{};
    if (auto err = DecodeValue(e, path, item)) {
      Fail(std::move(err));
      return *this;
    }
    items.emplace_back(std::move(item));
  }
  field = std::move(items);
  return *this;
}

}  // namespace models
