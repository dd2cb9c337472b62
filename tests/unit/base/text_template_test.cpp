// The one template engine: what the help templates use (records, lists,
// with/range/if, constants) and what translations use (fields from a map of
// texts, trim markers, comments, line-numbered errors).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/text_template.h"

namespace {

using base::tmpl::Value;

// The field want holds the rendered text when ok is true and the error message when it is false.
struct TemplateCase {
  std::string text, want;
  bool ok;
};

// Parse errors are checked here as well: constructing a Template reports nothing, and an unclosed
// block or a bad action comes back as the error of Execute.
void ExpectCases(const Value& data, std::initializer_list<TemplateCase> cases) {
  for (const auto& c : cases) {
    auto r = base::tmpl::Template(c.text).Execute(data);
    EXPECT_EQ(r.ok(), c.ok) << c.text;
    // One comparison serves both outcomes; the error is read only when there is no value.
    EXPECT_EQ(r ? *r : r.error()->Message(), c.want) << c.text;
  }
}

TEST(TextTemplate, RecordsListsAndBlocksOfTheHelp) {
  // An empty list, an empty text and a missing field are all in the data or the cases because with
  // and if must skip their block for each of them.
  const Value data = base::tmpl::Object{{"Name", "gw"},
                                        {"Aliases", base::tmpl::List{"a", "b"}},
                                        {"Empty", base::tmpl::List{}},
                                        {"Desc", ""},
                                        {"Flag", true},
                                        {"Sub", base::tmpl::Object{{"Name", "inner"}}}};
  // Inside with and range the dot changes: with .Aliases makes it the list, range makes it one
  // element after the other, which gives ", a, b". A path that leads nowhere, even one through a
  // text such as .Name.X, prints <no value> and is no error, whereas range over a text is one. The
  // number in a message is the line of the action, so {{end}} after one line break is reported at
  // 2.
  ExpectCases(data, {
                        {"{{.Name}}", "gw", true},
                        {"{{.Sub.Name}}/{{.Sub.Missing}}/{{.Name.X}}", "inner/<no value>/<no value>", true},
                        {"{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}}", ", a, b", true},
                        {"{{.Aliases}} {{.Flag}}", "[a b] true", true},
                        {"[{{with .Empty}}x{{end}}]", "[]", true},
                        {"[{{if .Desc}}x{{end}}{{if .Name}}y{{end}}{{if .Missing}}z{{end}}]", "[y]", true},
                        {"{{with .Sub}}{{.Name}}{{end}}", "inner", true},
                        {"a{{ \"\\t\" }}b{{\"}}\"}}", "a\tb}}", true},
                        {"{{.Missing}}", "<no value>", true},
                        {"{{range .Name}}x{{end}}", "template: 1: range can't iterate over gw", false},
                        {"{{with .X}}", "template: 1: unexpected EOF", false},
                        {"a\n{{end}}", "template: 2: unexpected {{end}}", false},
                        {"{{with X}}{{end}}", "template: 1: bad argument in \"{{with X}}\"", false},
                        {"{{ \"x }}", "template: 1: unclosed action", false},
                        {"{{printf \"x\"}}", "template: 1: unsupported action \"{{printf \"x\"}}\"", false},
                    });
}

// Also pins down the syntax of names: a leading digit, two dots in a row or a dot at the end make
// the action unsupported and do not lead to <no value>.
TEST(TextTemplate, FieldsFromAMapOfTexts) {
  // The text of Value looks like an action itself, to show that inserted values are not expanded a
  // second time.
  const Value data = base::tmpl::FieldsOf({{"Name", "ox"}, {"Value", "{{.Name}}"}, {"X", "-"}});
  // A trim marker removes blanks, tabs and line breaks on its own side only: in "a \n{{- .X}} b"
  // the blank and the line break before it go and the blank after it stays, giving "a- b".
  ExpectCases(data, {
                        {"{{.Name}} help", "ox help", true},
                        {"{{ .Name }}", "ox", true},
                        {"{{.Value}}", "{{.Name}}", true},  // values are not templates
                        {"{{.Missing}}", "<no value>", true},
                        {"x {{/* note */}}y", "x y", true},
                        {"a  {{- .X -}}  b", "a-b", true},
                        {"a \n{{- .X}} b", "a- b", true},
                        {"a {{.X -}}\n\t b", "a -b", true},
                        {"{{-.X}}", "template: 1: unsupported action \"{{-.X}}\"", false},  // "{{-" needs a blank
                        {"}} {", "}} {", true},
                        {"plain", "plain", true},
                        {"", "", true},
                        {"line\n{{.Name", "template: 2: unclosed action", false},
                        {"{{}}", "template: 1: missing value for command", false},
                        {"a\nb\n{{ }}", "template: 3: missing value for command", false},
                        {"{{.1x}}", "template: 1: unsupported action \"{{.1x}}\"", false},
                        {"{{.a..b}}", "template: 1: unsupported action \"{{.a..b}}\"", false},
                        {"{{.Name.}}", "template: 1: unsupported action \"{{.Name.}}\"", false},
                    });
}

TEST(TextTemplate, ParseOnceExecuteOften) {
  // The template is const, so executing it leaves nothing behind that could affect the next run.
  const base::tmpl::Template t("{{range .}}<{{.}}>{{end}}");
  // The dot at the top level is the data itself, here a list without a name.
  EXPECT_EQ(*t.Execute(base::tmpl::List{"a", "b"}), "<a><b>");
  // An empty list renders as empty text and not as <no value>.
  EXPECT_EQ(*t.Execute(base::tmpl::List{}), "");
  // The free function parses and executes in one call, for a text needed once.
  EXPECT_EQ(*base::tmpl::Execute("{{.K}}", base::tmpl::FieldsOf({{"K", "v"}})), "v");
}

}  // namespace
