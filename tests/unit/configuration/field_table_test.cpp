// One field table per record serves both reading and writing the host's
// files: the walks over a table of every kind, on a record of the test's own.
#include "sdk/configuration/core_config/field_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TableInner {
  std::string Text;
  int64_t Number = 0;
};

struct TableOuter {
  std::string Name;
  std::string Tag;  // left out of the file while empty
  bool Flag = false;
  uint64_t Count = 0;
  std::chrono::nanoseconds Wait{0};
  TableInner Nested;
  std::optional<std::vector<TableInner>> List;
};

}  // namespace

namespace sdk::core_config {

template <>
struct FieldTable<TableInner> {
  static constexpr std::tuple fields{Key("Text", &TableInner::Text), Key("Number", &TableInner::Number)};
};

template <>
struct FieldTable<TableOuter> {
  using R = TableOuter;
  static constexpr std::tuple fields{Key("Name", &R::Name), KeyOmittedWhenEmpty("tag", &R::Tag),
                                     Key("Flag", &R::Flag), Key("Count", &R::Count),
                                     Key("Wait", &R::Wait), Key("Nested", &R::Nested),
                                     Key("List", &R::List)};
};

}  // namespace sdk::core_config

namespace {

using sdk::core_config::FieldDecoder;
using sdk::core_config::FieldKind;
using sdk::core_config::FieldTable;

// The kinds come from the members' types.
static_assert(std::get<0>(FieldTable<TableOuter>::fields).kind == FieldKind::kString);
static_assert(std::get<3>(FieldTable<TableOuter>::fields).kind == FieldKind::kUint);
static_assert(std::get<4>(FieldTable<TableOuter>::fields).kind == FieldKind::kDuration);
static_assert(std::get<5>(FieldTable<TableOuter>::fields).kind == FieldKind::kRecord);
static_assert(std::get<6>(FieldTable<TableOuter>::fields).kind == FieldKind::kRecordList);

std::string Write(const TableOuter& r) {
  base::json::Writer w;
  sdk::core_config::WriteFields(w, r);
  return w.Take();
}

// Reads bytes into r; the decode's first error text, or "" for none.
std::string Read(const std::string& bytes, TableOuter& r) {
  base::ErrorPtr err = sdk::core_config::DecodeRecord(
      bytes, "TableOuter", [&r](FieldDecoder& d) { sdk::core_config::ReadFields(d, r); });
  return err ? err->Message() : "";
}

TEST(FieldTable, WritesEveryKeyInTableOrder) {
  EXPECT_EQ(Write(TableOuter{}),
            R"({"Name":"","Flag":false,"Count":0,"Wait":0,"Nested":{"Text":"","Number":0},"List":null})");
  TableOuter r;
  r.Name = "n";
  r.Tag = "t";
  r.Flag = true;
  r.Count = 18446744073709551615u;
  r.Wait = std::chrono::nanoseconds(-5);
  r.Nested = {"x", -1};
  r.List = std::vector<TableInner>{{"a", 1}, {}};
  const std::string written = Write(r);
  EXPECT_EQ(written,
            R"({"Name":"n","tag":"t","Flag":true,"Count":18446744073709551615,"Wait":-5,)"
            R"("Nested":{"Text":"x","Number":-1},"List":[{"Text":"a","Number":1},{"Text":"","Number":0}]})");
  TableOuter back;
  ASSERT_EQ(Read(written, back), "");
  EXPECT_EQ(Write(back), written);
}

TEST(FieldTable, ReadsByTheSameTable) {
  struct Case {
    const char* doc;
    std::string error;
    std::string written;  // the record afterwards, from a record whose Name was "old" and Count 9
  };
  const Case cases[] = {
      // Keys in any letter case; a null keeps the field; a null element is a zero record.
      {R"({"NAME":"a","TAG":"b","count":3,"nested":{"TEXT":"c"},"list":[null,{"number":4}],"Flag":null})", "",
       R"({"Name":"a","tag":"b","Flag":false,"Count":3,"Wait":0,"Nested":{"Text":"c","Number":0},)"
       R"("List":[{"Text":"","Number":0},{"Text":"","Number":4}]})"},
      // Each mismatch leaves its field; the first in table order is the error, the rest still read.
      {R"({"List":7,"Count":-1,"Name":"z","Nested":{"Number":"x"}})",
       "json: cannot unmarshal number into field TableOuter.Count of type uint",
       R"({"Name":"z","Flag":false,"Count":9,"Wait":0,"Nested":{"Text":"","Number":0},"List":null})"},
      {R"({"Nested":{"Number":1.5}})",
       "json: cannot unmarshal number into field TableOuter.Nested.Number of type int",
       R"({"Name":"old","Flag":false,"Count":9,"Wait":0,"Nested":{"Text":"","Number":0},"List":null})"},
      {R"({"List":[{"Text":true}]})",
       "json: cannot unmarshal bool into field TableOuter.List.Text of type string",
       R"({"Name":"old","Flag":false,"Count":9,"Wait":0,"Nested":{"Text":"","Number":0},)"
       R"("List":[{"Text":"","Number":0}]})"},
      {R"([1])", "json: cannot unmarshal array into TableOuter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    TableOuter r;
    r.Name = "old";
    r.Count = 9;
    EXPECT_EQ(Read(c.doc, r), c.error);
    if (!c.written.empty()) {
      EXPECT_EQ(Write(r), c.written);
    }
  }
}

}  // namespace
