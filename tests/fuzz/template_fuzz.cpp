// The template renderer over arbitrary template text, with data whose texts
// also come from the input. Input: template text, 0x00, then data texts
// separated by 0x00.
//
// Properties: parsing and rendering never crash or recurse without bound;
// a template without "{{" renders as itself.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_template.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using base::tmpl::List;
  using base::tmpl::Object;
  using base::tmpl::Value;
  fuzz::Input in(data, size);
  const std::string text(in.Until('\0'));
  std::vector<std::string> texts = fuzz::Split(in.Rest(), '\0');
  texts.resize(4);

  List items;
  for (const auto& t : texts) items.emplace_back(t);
  Object nested{{"Name", Value(texts[1])}, {"Items", Value(List{Value(texts[2]), Value(true)})}};
  Object root{{"Name", Value(texts[0])},
              {"Items", Value(items)},
              {"Empty", Value(std::string())},
              {"None", Value(List{})},
              {"Flag", Value(true)},
              {"Off", Value(false)},
              {"Sub", Value(nested)},
              {"Usage", Value(texts[3])}};

  const base::tmpl::Template t(text);
  auto out = t.Execute(Value(root));
  if (text.find("{{") == std::string::npos) {
    fuzz::Check(out.ok() && *out == text, "plain text renders as itself");
  }
  if (!out) fuzz::Check(!out.error()->Message().empty(), "a template failure has a text");
  return 0;
}
