/*
 * Checks printf-style formatting with typed arguments, quoting for display, and plain joining of
 * values. Misuse of a format is never expected to throw or to cut the text short: the problem is
 * written into the result as a %! marker, so the tests compare whole strings.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using base::Arg;

// The result is computed while the table is being built, so the loops only compare; name tells
// which row failed.
struct FormatCase {
  const char* name;
  std::string got;
  std::string want;
};

TEST(FormatTest, Directives) {
  const base::ErrorPtr err = base::MakeError("boom");
  // A null error pointer, which %v has to print as <nil> instead of following it.
  const base::ErrorPtr none;
  const std::vector<std::string> list{"a", "b", "c"};
  // Integers are widened, so %T calls a plain 1 int64. Halves round to the even neighbour: 2.5 and
  // 1.5 both give 2. For doubles, %v changes to an exponent for large and small values: 123456.0
  // stays plain while 1e6 becomes 1e+06. A marker names the directive, the type and the value, as
  // in %!d(string=x).
  const FormatCase cases[] = {
      {"text", base::Sprintf("%s and %s", "x", std::string("y")), "x and y"},
      {"signed", base::Sprintf("%d", int64_t{-42}), "-42"},
      {"unsigned max", base::Sprintf("%d", UINT64_MAX), "18446744073709551615"},
      {"narrow ints", base::Sprintf("%d/%d", int8_t{-1}, uint16_t{7}), "-1/7"},
      {"percent", base::Sprintf("100%%"), "100%"},
      {"v of error", base::Sprintf("%v", err), "boom"},
      {"s of error", base::Sprintf("(%s)", err), "(boom)"},
      {"v of no error", base::Sprintf("%v", none), "<nil>"},
      {"v of list", base::Sprintf("%v", list), "[a b c]"},
      {"v of empty list", base::Sprintf("%v", std::vector<std::string>{}), "[]"},
      {"v of bool", base::Sprintf("%v", true), "true"},
      {"v of number", base::Sprintf("%v %v", 3, 0.5), "3 0.5"},
      {"v of large double", base::Sprintf("%v", 1e6), "1e+06"},
      {"v of small double", base::Sprintf("%v", 0.00001), "1e-05"},
      {"v of whole double", base::Sprintf("%v", 123456.0), "123456"},
      {"rounded half down to even", base::Sprintf("%.0fms", 2.5), "2ms"},
      {"rounded half up to even", base::Sprintf("%.0fms", 1.5), "2ms"},
      {"rounded down", base::Sprintf("%.0f", 0.49), "0"},
      {"two decimals", base::Sprintf("%.2f", 3.14159), "3.14"},
      {"default precision", base::Sprintf("%f", 1.0), "1.000000"},
      {"type names", base::Sprintf("%T %T %T %T %T", "s", 1, 1u, 1.0, err), "string int64 uint64 float64 error"},
      {"given type name", base::Sprintf("%T", Arg::Typed(0, "*int32")), "*int32"},
      {"quote", base::Sprintf("%q", "say \"hi\"\n"), "\"say \\\"hi\\\"\\n\""},
      {"quote list", base::Sprintf("%q", list), "[\"a\" \"b\" \"c\"]"},
      {"width", base::Sprintf("[%5s|%-3d]", "ab", 7), "[   ab|7  ]"},
      {"wrong kind", base::Sprintf("%d", "x"), "%!d(string=x)"},
      {"float as integer", base::Sprintf("%d", 1.5), "%!d(float64=1.5)"},
      {"missing value", base::Sprintf("%s and %s", "x"), "x and %!s(MISSING)"},
      {"surplus values", base::Sprintf("%s", "x", 1, "y"), "x%!(EXTRA int64=1, string=y)"},
      {"dangling percent", base::Sprintf("50%"), "50%!(NOVERB)"},
      {"unknown directive", base::Sprintf("%z", 1), "%!z(int64=1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FormatTest, QuoteEscapesWhatATerminalWouldActOn) {
  const FormatCase cases[] = {
      {"controls", base::Quote("\a\b\f\r\t\v\\"), R"("\a\b\f\r\t\v\\")"},
      {"escape byte", base::Quote("\x1b[31m"), R"("\x1b[31m")"},
      {"delete", base::Quote("\x7f"), R"("\x7f")"},
      {"nul", base::Quote(std::string("a\0b", 3)), R"("a\x00b")"},
      {"C1 control", base::Quote("\xc2\x9b"), R"("\u009b")"},
      {"right-to-left override", base::Quote("a\xe2\x80\xae"), R"("a\u202e")"},
      {"no-break space", base::Quote("\xc2\xa0"), R"("\u00a0")"},
      {"tag character", base::Quote("\xf3\xa0\x80\x81"), R"("\U000e0001")"},
      {"invalid byte", base::Quote("a\xffz"), R"("a\xffz")"},
      {"truncated sequence", base::Quote("\xe4\xb8"), R"("\xe4\xb8")"},
      {"printable non-ASCII kept", base::Quote("caf\xc3\xa9 \xe4\xb8\xad"), "\"caf\xc3\xa9 \xe4\xb8\xad\""},
      {"replacement character kept", base::Quote("\xef\xbf\xbd"), "\"\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FormatTest, ConcatSpacesOnlyBetweenNonTexts) {
  // Concat puts a space only where neither neighbour is a text, here between 1 and 2 and between
  // true and 3.5. ConcatLine separates all values and ends the line, even with no values.
  const Arg args[] = {"a", 1, 2, "b", true, 3.5};
  EXPECT_EQ(base::Concat(args), "a1 2btrue 3.5");
  EXPECT_EQ(base::ConcatLine(args), "a 1 2 b true 3.5\n");
  EXPECT_EQ(base::ConcatLine({}), "\n");
}

}  // namespace
