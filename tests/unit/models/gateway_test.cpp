/*
 * Checks gateway records and their date-times by decoding JSON text and comparing what is written
 * back, byte for byte. The round-trip cases go through the shared decode helper, while the failure
 * cases call the decoder or the date-time parser directly so that the error itself can be
 * examined. Date-time forms are tested twice, once alone and once inside a gateway's JSON, so the
 * two paths must agree. The last test covers validation, which runs on a record already in memory
 * and reports its failures together.
 */
#include "models/gateway.h"

#include <gtest/gtest.h>

#include "base/rfc3339.h"
#include "model_test_util.h"

namespace {

using models::DateTime;
using models::Gateway;
using models_test::Decode;
using models_test::RoundTrip;

TEST(Gateway, EncodingRules) {
  struct Case {
    const char* name;
    const char* body;
    const char* want;
  };
  // The wanted texts fix the key order and the rules for leaving members out: a false global and
  // absent texts vanish, but created_at is written even when unset. A resource group depends on
  // presence, not content, so {} survives while null does not.
  const Case cases[] = {
      {"no created_at: zero date-time, global false not written", R"({"id":"g1","global":false})",
       R"({"created_at":"0001-01-01T00:00:00.000Z","id":"g1"})"},
      {"empty record", "{}", R"({"created_at":"0001-01-01T00:00:00.000Z"})"},
      {"every field in order",
       R"({"status":"available","resource_group":{"id":"rg","href":"https://rc/rg"},"name":"gw","location":"us-south",
           "id":"g1","global":true,"crn":"crn:v1:x","created_at":"2020-03-31T10:00:00Z"})",
       R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"crn:v1:x","global":true,"id":"g1","location":"us-south",)"
       R"("name":"gw","resource_group":{"href":"https://rc/rg","id":"rg"},"status":"available"})"},
      {"present but empty resource group is written as {}", R"({"resource_group":{}})",
       R"({"created_at":"0001-01-01T00:00:00.000Z","resource_group":{}})"},
      {"nulls are absent", R"({"created_at":null,"id":null,"global":null,"resource_group":null})",
       R"({"created_at":"0001-01-01T00:00:00.000Z"})"},
      {"keys in other letter case, unknown keys ignored",
       R"({"CREATED_AT":"2020-03-31T10:00:00Z","Crn":"c","GLOBAL":true,"Id":"g","Resource_Group":{"HREF":"https://h","iD":"r"},)"
       R"("extra":{"deep":[1,{"x":null}]},"NaMe":"n"})",
       R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"c","global":true,"id":"g","name":"n",)"
       R"("resource_group":{"href":"https://h","id":"r"}})"},
      {"the last of keys that differ only in case wins", R"({"name":"a","NAME":"b"})",
       R"({"created_at":"0001-01-01T00:00:00.000Z","name":"b"})"},
      {"<, > and & escaped", R"({"name":"<a&b>"})",
       R"({"created_at":"0001-01-01T00:00:00.000Z","name":"\u003ca\u0026b\u003e"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTrip<Gateway>(c.body), c.want) << c.name;
}

TEST(Gateway, IndentedOutputForTheCommands) {
  // The +01:00 offset must come back as written, not converted to UTC.
  const Gateway g =
      Decode<Gateway>(R"({"id":"g1","created_at":"2020-03-31T10:00:00+01:00","resource_group":{"id":"rg"}})");
  base::json::Writer w("    ");
  g.Encode(w);
  EXPECT_EQ(w.str(),
            "{\n"
            "    \"created_at\": \"2020-03-31T10:00:00.000+01:00\",\n"
            "    \"id\": \"g1\",\n"
            "    \"resource_group\": {\n"
            "        \"id\": \"rg\"\n"
            "    }\n"
            "}");

  // An empty list stays on one line even with an indent set.
  base::json::Writer list("    ");
  models::EncodeArray(list, std::vector<Gateway>{});
  EXPECT_EQ(list.str(), "[]");
}

TEST(DateTime, ReadAndWrittenForms) {
  struct Case {
    const char* in;
    const char* written;
    int64_t unix_seconds;
  };
  // The shared wall-clock time read as UTC, 1585648800. A zone ahead of UTC means an earlier
  // instant, so +01:00 expects 3600 less, and -05:30 expects 19800 more.
  const int64_t base = base::rfc3339::DaysFromCivil(2020, 3, 31) * 86400 + 10 * 3600;
  const Case cases[] = {
      {"2020-03-31T10:00:00Z", "2020-03-31T10:00:00.000Z", base},
      {"2020-03-31T10:00:00", "2020-03-31T10:00:00.000Z", base},  // no zone: UTC
      {"2020-03-31T10:00:00+01:00", "2020-03-31T10:00:00.000+01:00", base - 3600},
      {"2020-03-31T10:00:00-05:30", "2020-03-31T10:00:00.000-05:30", base + 5 * 3600 + 1800},
      {"2020-03-31T10:00:00.123456Z", "2020-03-31T10:00:00.123Z", base},
      {"2020-03-31T10:00:00.120Z", "2020-03-31T10:00:00.120Z", base},
      {"2020-03-31T10:00:00.987654321+00:00", "2020-03-31T10:00:00.987Z", base},
      {"2020-03-31T10:00:00.5", "2020-03-31T10:00:00.500Z", base},
      {"", "1970-01-01T00:00:00.000Z", 0},  // the empty text is the epoch
  };
  for (const auto& c : cases) {
    auto t = DateTime::Parse(c.in);
    // Stops here on failure, since the lines below read the parsed value.
    ASSERT_TRUE(t.ok()) << c.in << ": " << base::MessageOf(t.error());
    EXPECT_TRUE(t->IsSet());
    EXPECT_EQ(t->String(), c.written) << c.in;
    // Whole seconds only: a fraction such as .987654321 leaves this count unchanged and shows in
    // the written form cut, not rounded, to .987.
    EXPECT_EQ(t->Time()->unix_seconds, c.unix_seconds) << c.in;

    // The same through a gateway's JSON.
    const std::string body = std::string(R"({"created_at":")") + c.in + "\"}";
    EXPECT_EQ(RoundTrip<Gateway>(body), std::string(R"({"created_at":")") + c.written + "\"}");
  }
  // A default date-time differs from one parsed from empty text: it is unset and written as year
  // 1, while the parsed one is set and stands at the epoch.
  EXPECT_FALSE(DateTime().IsSet());
  EXPECT_EQ(DateTime().String(), "0001-01-01T00:00:00.000Z");
}

TEST(DateTime, UnreadableTextFailsWithTheLastLayoutsError) {
  // Each text breaks one rule, such as a day February lacks, a space for the T, an offset of 25
  // hours, missing seconds, a point without digits or hour 24.
  const char* bad[] = {
      "yesterday",         "2020-02-30T10:00:00Z", "2020-03-31 10:00:00Z",  "2020-03-31T10:00:00+25:00",
      "2020-03-31T10:00Z", "2020-03-31",           "2020-03-31T10:00:00.Z", "2020-03-31T24:00:00Z"};
  for (const char* text : bad) {
    auto t = DateTime::Parse(text);
    ASSERT_FALSE(t.ok()) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(t.error()->Message().rfind(std::string("parsing time \"") + text + "\"", 0), 0u)
        << t.error()->Message();
    EXPECT_FALSE(models::IsDateTime(text));

    Gateway g;
    // In the body the new id stands before the bad created_at, so a decoder that filled the
    // receiver as it read would have replaced this value by the time it failed.
    g.ID = "kept";
    const base::ErrorPtr err = g.UnmarshalBinary(std::string(R"({"id":"new","created_at":")") + text + "\"}");
    ASSERT_NE(err, nullptr) << text;
    EXPECT_EQ(err->Message(), t.error()->Message());
    EXPECT_EQ(g.ID, "kept");
  }
}

TEST(Gateway, ValidateDateTimeAndResourceGroup) {
  Gateway ok =
      Decode<Gateway>(R"({"created_at":"2020-03-31T10:00:00Z","resource_group":{"href":"https://rc/x"}})");
  EXPECT_EQ(ok.Validate(), nullptr);
  EXPECT_EQ(Gateway{}.Validate(), nullptr);  // unset created_at is not tested

  // A time whose written form cannot be read back: year 10000.
  base::rfc3339::Time far;
  // Built from seconds because the text form has a four-digit year: 10000-01-01 can be written but
  // not parsed again.
  far.unix_seconds = base::rfc3339::DaysFromCivil(10000, 1, 1) * 86400;
  Gateway g;
  g.CreatedAt = DateTime(far);
  // The href comes first, then the id; the ftp scheme fails the http or https pattern.
  g.ResourceGroup = models::GatewayResourceGroup{"ftp://rc/x", "rg"};
  const base::ErrorPtr err = g.Validate();
  ASSERT_NE(err, nullptr);
  // Both faults must be listed, the date-time first. The nested record's failures keep their own
  // heading line, so it appears twice.
  EXPECT_EQ(err->Message(),
            "validation failure list:\n"
            "created_at in body must be of type date-time: \"10000-01-01T00:00:00.000Z\"\n"
            "validation failure list:\n"
            "resource_group.href in body should match "
            "'^http(s)?:\\/\\/([^\\/?#]*)([^?#]*)(\\?([^#]*))?(#(.*))?$'");
}

}  // namespace
