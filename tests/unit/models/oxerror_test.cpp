/*
 * Decodes JSON bodies into Oxerror and compares, as exact strings, the text built from them and
 * the JSON they encode back to. A further test passes a decoded body, and one of its items,
 * through base::ErrorPtr, the form in which other code would handle them as errors.
 */
#include "models/oxerror.h"

#include <gtest/gtest.h>

#include "model_test_util.h"

namespace {

using models::Oxerror;
using models::OxerrorErrorsItems0;
using models_test::Decode;

// Item lines come out as code, message, target, more_info whatever the order in the JSON: the row
// with all four lists them in reverse. An absent field gives no line, while the trace line closes
// the text even when there is no trace.
TEST(Oxerror, ErrorTextFromBody) {
  struct Case {
    const char* name;
    const char* body;
    const char* want;
  };
  const Case cases[] = {
      {"empty body", "{}", "Trace ID: \n"},
      {"empty list, trace", R"({"errors":[],"trace":"7d5c-aa1"})", "Trace ID: 7d5c-aa1\n"},
      {"one item", R"({"errors":[{"code":"not_found","message":"Gateway not found"}],"trace":"7d5c-aa1"})",
       "Error code: not_found\nError message: Gateway not found\nTrace ID: 7d5c-aa1\n"},
      {"target with empty name and type", R"({"errors":[{"target":{}}]})",
       "Error target name: , type: \nTrace ID: \n"},
      {"all four lines", R"({"errors":[{"more_info":"https://docs/x","target":{"type":"field","name":"name"},
          "message":"bad name","code":"invalid_name"}],"trace":"t1"})",
       "Error code: invalid_name\nError message: bad name\nError target name: name, type: field\n"
       "For more details, refer to: https://docs/x\nTrace ID: t1\n"},
      {"two items", R"({"errors":[{"code":"a"},{"message":"m","more_info":"https://i"}],"trace":"t"})",
       "Error code: a\nError message: m\nFor more details, refer to: https://i\nTrace ID: t\n"},
      {"item with no fields is an empty line", R"({"errors":[{},{"code":"b"}],"trace":"t"})",
       "\nError code: b\nTrace ID: t\n"},
      {"null item contributes nothing", R"({"errors":[null,{"code":"c"},null]})",
       "Error code: c\nTrace ID: \n"},
      {"document null", "null", "Trace ID: \n"},
      {"text with percent signs is kept", R"({"errors":[{"message":"100%s %d"}],"trace":"%v"})",
       "Error message: 100%s %d\nTrace ID: %v\n"},
  };
  for (const auto& c : cases) {
    const Oxerror e = Decode<Oxerror>(c.body);
    EXPECT_EQ(e.Error(), c.want) << c.name;
    EXPECT_EQ(e.Message(), c.want) << c.name;
  }
}

TEST(Oxerror, IsAnErrorValueAndItemsCanBecomeOne) {
  Oxerror body = Decode<Oxerror>(R"({"errors":[{"code":"not_found"}],"trace":"x1"})");
  const base::ErrorPtr err = base::Make<Oxerror>(body);
  // Stops the test here on a failed cast, since the next line dereferences the result.
  ASSERT_NE(base::As<Oxerror>(err), nullptr);
  EXPECT_EQ(base::As<Oxerror>(err)->Trace, "x1");
  EXPECT_EQ(err->Message(), "Error code: not_found\nTrace ID: x1\n");

  // Two dereferences, because both the list and each of its items may be absent; the literal above
  // supplies both.
  const OxerrorErrorsItems0 item = *(*body.Errors)[0];
  const base::ErrorPtr item_err = item.AsError();
  // An item's own text has no final line feed and no trace line; the body adds them. That is why
  // an item without fields shows up as an empty line in the body's text.
  EXPECT_EQ(item_err->Message(), "Error code: not_found");
  EXPECT_EQ(OxerrorErrorsItems0{}.Error(), "");
}

// An absent list is written as null and an empty one as [], so the two stay distinct. Absent
// trace, code, message and more_info are left out, but a target that is present writes name and
// type even when empty. Keys follow a fixed order, not that of the input.
TEST(Oxerror, EncodingWritesErrorsAlwaysAndTargetFieldsAlways) {
  struct Case {
    const char* body;
    const char* want;
  };
  const Case cases[] = {
      {"{}", R"({"errors":null})"},
      {R"({"errors":[]})", R"({"errors":[]})"},
      {R"({"errors":[{"target":{}},null,{}],"trace":"t"})",
       R"({"errors":[{"target":{"name":"","type":""}},null,{}],"trace":"t"})"},
      {R"({"trace":"t","errors":[{"target":{"type":"header","name":"h"},"code":"c","message":"m","more_info":"u"}]})",
       R"({"errors":[{"code":"c","message":"m","more_info":"u","target":{"name":"h","type":"header"}}],"trace":"t"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode<Oxerror>(c.body).MarshalBinary(), c.want) << c.body;
}

}  // namespace
