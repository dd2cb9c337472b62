// The field tables of the records kept in the host's configuration files.
//
// Each record has one table, FieldTable<R>::fields: a tuple of Field
// entries, one per key of the file in the order the file is written, each
// naming its key, its member and (from the member's type) its kind. The
// same table serves reading and writing, so the two cannot drift apart; it
// is a constant description with no tie to a JSON library, and ReadFields
// and WriteFields below are just two walks over it.
//
// Reading follows the rules of FieldDecoder (keys matched without regard to
// letter case, unknown keys ignored, null leaving a field as it is, the
// first mismatch in table order being the error); writing gives every key,
// except a text field marked omit_empty while it is empty.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json_writer.h"
#include "base/json_reader.h"
#include "sdk/configuration/core_config/field_decoder.h"
#include "sdk/configuration/core_config/in_place_decoder.h"

namespace sdk::core_config {

enum class FieldKind {
  kString,      // std::string
  kBool,        // bool
  kInt,         // int64_t, a whole number
  kUint,        // uint64_t, a whole number from 0
  kDuration,    // std::chrono::nanoseconds, written as its count
  kRecord,      // a nested record with its own table, written as an object
  kRecordList,  // std::optional<std::vector<record>>: null when absent, else an array of objects
};

template <class R>
struct FieldTable;  // specialised for each record: static constexpr std::tuple fields

template <class M>
struct IsRecordList : std::false_type {};
template <class E>
struct IsRecordList<std::optional<std::vector<E>>> : std::true_type {
  using Element = E;
};

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, std::string>) {
    return FieldKind::kString;
  } else if constexpr (std::is_same_v<M, bool>) {
    return FieldKind::kBool;
  } else if constexpr (std::is_same_v<M, int64_t>) {
    return FieldKind::kInt;
  } else if constexpr (std::is_same_v<M, uint64_t>) {
    return FieldKind::kUint;
  } else if constexpr (std::is_same_v<M, std::chrono::nanoseconds>) {
    return FieldKind::kDuration;
  } else if constexpr (IsRecordList<M>::value) {
    return FieldKind::kRecordList;
  } else {
    static_assert(std::is_class_v<M>, "a field's member must be of one of the kinds of FieldKind");
    return FieldKind::kRecord;
  }
}

template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  static constexpr FieldKind kind = KindOf<M>();

  std::string_view key;
  M R::*member;
  bool omit_empty = false;  // kString only: the key is left out while the text is empty
};

// One table entry: Key("APIEndpoint", &ZORVConfigData::APIEndpoint).
template <class R, class M>
constexpr Field<R, M> Key(std::string_view key, M R::*member) {
  return {key, member, false};
}

// A text entry written only when it is not empty.
template <class R>
constexpr Field<R, std::string> KeyOmittedWhenEmpty(std::string_view key, std::string R::*member) {
  return {key, member, true};
}

template <class R>
void WriteFields(base::json::Writer& w, const R& record);
template <class D, class R>
void ReadFields(D& d, R& record);

template <class R, class M>
void WriteField(base::json::Writer& w, const Field<R, M>& f, const R& record) {
  const M& value = record.*f.member;
  if constexpr (Field<R, M>::kind == FieldKind::kString) {
    if (f.omit_empty && value.empty()) return;
    w.Key(f.key).String(value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kBool) {
    w.Key(f.key).Bool(value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kInt) {
    w.Key(f.key).Int(value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kUint) {
    w.Key(f.key).Uint(value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kDuration) {
    w.Key(f.key).Int(value.count());
  } else if constexpr (Field<R, M>::kind == FieldKind::kRecord) {
    w.Key(f.key);
    WriteFields(w, value);
  } else {
    w.Key(f.key);
    if (!value) {
      w.Null();
      return;
    }
    w.BeginArray();
    for (const auto& element : *value) WriteFields(w, element);
    w.EndArray();
  }
}

template <class D, class R, class M>
void ReadField(D& d, const Field<R, M>& f, R& record) {
  M& value = record.*f.member;
  if constexpr (Field<R, M>::kind == FieldKind::kString) {
    d.String(f.key, value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kBool) {
    d.Bool(f.key, value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kInt) {
    d.Int(f.key, value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kUint) {
    d.Uint(f.key, value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kDuration) {
    d.Duration(f.key, value);
  } else if constexpr (Field<R, M>::kind == FieldKind::kRecord) {
    d.Object(f.key, [&value](D& nested) { ReadFields(nested, value); });
  } else {
    using Element = typename IsRecordList<M>::Element;
    d.template List<Element>(f.key, value,
                    [](D& nested, Element& element) { ReadFields(nested, element); });
  }
}

// The record as a JSON object: its table's keys in table order.
template <class R>
void WriteFields(base::json::Writer& w, const R& record) {
  w.BeginObject();
  std::apply([&](const auto&... f) { (WriteField(w, f, record), ...); }, FieldTable<R>::fields);
  w.EndObject();
}

// Reads the object d (a FieldDecoder or an InPlaceDecoder) stands on into
// record, field by field in table order.
template <class D, class R>
void ReadFields(D& d, R& record) {
  std::apply([&](const auto&... f) { (ReadField(d, f, record), ...); }, FieldTable<R>::fields);
}

// Reads a whole file into record through its table: JSON null reads as
// nothing, any other value but an object fails. A document that
// base::json::Validate accepts (the common case) is read in place; any
// other goes through the parser, which gives the verdict and its text.
// Either way the record and the error are the same.
template <class R>
base::ErrorPtr DecodeFields(std::string_view bytes, const std::string& name, R& record) {
  base::json::raw::OuterSpans outer;
  if (!base::json::Validate(bytes, outer)) {
    return DecodeRecord(bytes, name, [&record](FieldDecoder& d) { ReadFields(d, record); });
  }
  const size_t pos = base::json::raw::SkipSpace(bytes, 0);
  const char c = bytes[pos];
  if (c == 'n') return nullptr;
  if (c != '{') return base::MakeError("json: cannot unmarshal " + std::string(RawTypeName(c)) + " into " + name);
  InPlaceDecoder d(bytes, pos, &outer, name);
  ReadFields(d, record);
  return d.Error();
}

}  // namespace sdk::core_config
