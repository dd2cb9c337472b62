/*
 * Drives the terminal UI and its prompts with scripted input and compares the exact text that
 * reaches the output and error streams. In-memory readers and writers stand in for the real
 * terminal, so a test supplies the answers first, makes the call and then looks at the text, the
 * result and sometimes the number of writes. The first tests go through the UI, the next resolve a
 * prompt straight into a typed destination, and the last drive the line reader alone. Colour is a
 * shared setting that the fixture saves and puts back, and the writers keep gathering text until
 * it is taken out.
 */
#include "sdk/terminal/ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>

#include "sdk/terminal/color.h"
#include "sdk/terminal/input_errors.h"
#include "sdk/terminal/read_line.h"

namespace {

using namespace sdk::terminal;

// A UI over in-memory streams, colour off unless a test turns it on.
class UiTest : public ::testing::Test {
 protected:
  // Colour has to be off before a test runs, or escape sequences would turn up in the expected
  // text.
  void SetUp() override { SetNoColor(true); }
  void TearDown() override { SetNoColor(saved_); }

  // A UI whose input holds the given text.
  UI& With(const std::string& input) {
    // The fixture owns the reader and the UI built on it. A second call replaces both, so a
    // reference returned earlier must no longer be used.
    in_ = std::make_unique<StringReader>(input);
    ui_ = NewUI(*in_, out_, err_);
    return *ui_;
  }

  // With() does not clear these writers. A test that loops over cases must call Take() before each
  // one, or it compares the text of earlier cases too.
  StringWriter out_;
  StringWriter err_;

 private:
  // Read while the fixture is being constructed, which is before SetUp changes the setting, so
  // TearDown can restore what was there.
  bool saved_ = NoColor();
  // Declared before ui_ so that it is destroyed after it; the UI was built on this reader.
  std::unique_ptr<StringReader> in_;
  std::unique_ptr<UI> ui_;
};

TEST_F(UiTest, SayWritesTheTemplateAsItStandsWithoutValues) {
  UI& ui = With("");
  // Without values the text is not treated as a template, so the lone percent sign survives. With
  // values, as in the next call, %% becomes one sign and 99.6 is rounded to 100.
  ui.Say("100%");
  ui.Say("%s has %d rules (%.0f%%)", "gw", 3, 99.6);
  EXPECT_EQ(out_.str(), "100%\ngw has 3 rules (100%)\n");
  EXPECT_EQ(out_.Writes(), 2u) << "one write per line";
  EXPECT_EQ(err_.str(), "");
}

TEST_F(UiTest, FailedGoesToTheErrorStreamInOneWrite) {
  UI& ui = With("");
  ui.Failed("x");
  EXPECT_EQ(err_.str(), "FAILED\nx\n\n");
  EXPECT_EQ(err_.Writes(), 1u);
  EXPECT_EQ(out_.str(), "");

  SetNoColor(false);
  // Empties the writer so that the next comparison sees the coloured message alone.
  err_.Take();
  // %v takes an error value and prints its message.
  ui.Failed("Could not delete %s: %v", "gw1", base::MakeError("not found"));
  EXPECT_EQ(err_.str(), "\x1b[31;1mFAILED\x1b[0m\nCould not delete gw1: not found\n\n");
}

TEST_F(UiTest, OkWarnAndErrorLines) {
  SetNoColor(false);
  StringReader in("");
  terminalUI ui(in, out_, err_);
  ui.Ok();
  // With a value, %% shrinks to one percent sign; the next call has no value, so its single sign
  // is kept as written.
  ui.Warn("%d%% used", 90);
  ui.Warn("50% off");
  ui.Error("to %s", "stderr");
  EXPECT_EQ(out_.str(), "\x1b[32;1mOK\x1b[0m\n\x1b[35;1m90% used\x1b[0m\n\x1b[35;1m50% off\x1b[0m\n");
  EXPECT_EQ(err_.str(), "to stderr\n");
}

TEST_F(UiTest, WriterAndTableUseTheOutput) {
  UI& ui = With("");
  // Writer() leads to the same stream as the table and adds no line feed, which is why the table
  // heading follows directly after the braces.
  ui.Writer().Write("{}");
  auto t = ui.Table({"A"});
  t->Add({"1"});
  t->Print();
  EXPECT_EQ(out_.str(), "{}A   \n1   \n");
}

// One piped answer with the default in force, the expected result and error, and the answer as it
// should be echoed after trimming.
struct ConfirmCase {
  std::string input;
  bool def;
  bool want;
  base::ErrorPtr want_err;
  std::string echoed;
};

TEST_F(UiTest, ConfirmAnswers) {
  // An empty line gives the default, and y, yes, n and no count in either case with blanks around
  // them. An unknown word is not asked again: in the row "ok", "y" the second line goes unused,
  // and the default comes back together with the error.
  const ConfirmCase cases[] = {
      {"\n", false, false, nullptr, ""},
      {"y\n", false, true, nullptr, "y"},
      {"  Y  \n", false, true, nullptr, "Y"},
      {" yes\r\n", false, true, nullptr, "yes"},
      {" YES \n", false, true, nullptr, "YES"},
      {"n\n", true, false, nullptr, "n"},
      {"NO\n", true, false, nullptr, "NO"},
      {"\n", true, true, nullptr, ""},
      {"ok\ny\n", false, false, ErrInputNotBool(), "ok"},
      {"ok\n", true, true, ErrInputNotBool(), "ok"},
  };
  for (const auto& c : cases) {
    out_.Take();
    UI& ui = With(c.input);
    // Rows with a false default go through plain Confirm, which pins its answer to an empty line
    // as no.
    auto [yes, err] = c.def ? ui.ConfirmWithDefault(true, "Delete %s?", "gw1") : ui.Confirm("Delete %s?", "gw1");
    EXPECT_EQ(yes, c.want) << c.input;
    EXPECT_EQ(err, c.want_err) << c.input;
    // Asked once, without a [y/N] suffix; the piped answer is echoed.
    EXPECT_EQ(out_.str(), "Delete gw1?> " + c.echoed + "\n") << c.input;
  }
}

// A "y" that is cut off by the end of input does not count as consent: the result is false, with
// an error.
TEST_F(UiTest, ConfirmAtEndOfInputWithoutLineFeed) {
  UI& ui = With("y");
  auto [yes, err] = ui.Confirm("Continue?");
  EXPECT_FALSE(yes);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message(), "Could not read from input: EOF");
}

TEST_F(UiTest, PromptMarkIsColoured) {
  SetNoColor(false);
  UI& ui = With("y\n");
  ui.Confirm("Continue?");
  // Only the mark itself is coloured; the reset comes before the space, so the echoed answer is
  // plain.
  EXPECT_EQ(out_.str(), "Continue?\x1b[36;1m>\x1b[0m y\n");
}

TEST_F(UiTest, AskReturnsTheTrimmedAnswer) {
  UI& ui = With("  my gateway \n");
  auto [name, err] = ui.Ask("Name for %s", "gw");
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(name, "my gateway");
  EXPECT_EQ(out_.str(), "Name for gw> my gateway\n");
}

TEST_F(UiTest, AskForPasswordFromAPipeIsNotEchoed) {
  UI& ui = With("s3cret \n");
  auto [pw, err] = ui.AskForPassword("Password");
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(pw, "s3cret");
  // The answer is left out but the line feed is still written, so later output starts on a new
  // line.
  EXPECT_EQ(out_.str(), "Password> \n");
}

TEST_F(UiTest, SelectOne) {
  struct Case {
    std::string input;
    int want;
    // How many times the range message must appear before an answer is accepted.
    size_t reasks;
  };
  // Typed numbers start at 1 and the returned index at 0, so "2" gives 1. In the second row 3
  // exceeds the two choices and is asked again once; in the third both "x" and 0 are refused. An
  // empty line means no choice: -1 without an error.
  const Case cases[] = {{"1\n", 0, 0}, {"3\n2\n", 1, 1}, {"x\n0\n1\n", 0, 2}, {"\n", -1, 0}};
  for (const auto& c : cases) {
    out_.Take();
    UI& ui = With(c.input);
    auto [index, err] = ui.SelectOne({"a", "b"}, "Pick %s", "one");
    EXPECT_EQ(err, nullptr) << c.input;
    EXPECT_EQ(index, c.want) << c.input;
    const std::string question = "Pick one\n1. a\n2. b\nEnter a number> ";
    const std::string again = "Please enter a number between 1 to 2.\n";
    size_t count = 0;
    // Counts the occurrences by resuming the search one character after each match.
    for (size_t p = out_.str().find(again); p != std::string::npos; p = out_.str().find(again, p + 1)) ++count;
    EXPECT_EQ(count, c.reasks) << c.input;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(out_.str().rfind(question, 0), 0u) << out_.str();
  }
  // 5 is refused and the question is asked again, but the input has run out, so the caller gets
  // the end-of-input error and not a range error.
  UI& ui = With("5\n");
  auto [index, err] = ui.SelectOne({"a", "b"}, "Pick");
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message(), "Could not read from input: EOF");
}

// Prompts resolved directly, with the engine's own messages.
class PromptTest : public UiTest {
 protected:
  // The prompt works on a reader that the fixture owns, and the next call replaces it. Resolve one
  // prompt before making another.
  Prompt Make(const std::string& input, const std::string& message, PromptOptions opts = {},
              std::vector<std::string> choices = {}) {
    in_ = std::make_unique<StringReader>(input);
    return Prompt(message, std::move(choices), std::move(opts), *in_, out_);
  }

 private:
  std::unique_ptr<StringReader> in_;
};

TEST_F(PromptTest, InvalidNumberIsAskedAgainInRed) {
  SetNoColor(false);
  // The value already in the destination is the default, shown as (5) in both questions because
  // the refused answer does not change it.
  int32_t n = 5;
  auto p = Make("12x\n7\n", "Count");
  EXPECT_EQ(p.Resolve(&n), nullptr);
  EXPECT_EQ(n, 7);
  const std::string mark = "\x1b[36;1m>\x1b[0m ";
  EXPECT_EQ(out_.str(), "Count (5)" + mark + "12x\n\x1b[31;1mPlease enter a valid number.\x1b[0m\nCount (5)" + mark +
                            "7\n");
}

TEST_F(PromptTest, ReaskMessagesPerError) {
  struct Case {
    const char* name;
    // Points at the variable that receives the answer; its type decides how the answer is parsed
    // and which message a bad one gets.
    Destination dest;
    PromptOptions opts;
    std::string input;
    std::string message;
  };
  bool b = false;
  double d = 0;
  uint64_t u = 0;
  std::string s;
  PromptOptions required;
  required.Required = true;
  PromptOptions validated;
  // An error refuses the answer and its message is shown as it is; null accepts. "ab" has two
  // characters and is refused, "abc" passes.
  validated.ValidateFunc = [](const std::string& v) {
    return v.size() < 3 ? base::MakeError("at least 3 characters") : nullptr;
  };
  const Case cases[] = {
      {"bool", &b, {}, "maybe\ny\n", "Please enter 'y', 'n', 'yes' or 'no'."},
      {"float", &d, {}, "1,5\n1.5\n", "Please enter a valid floating number."},
      {"unsigned", &u, {}, "-1\n1\n", "Please enter a valid number."},
      {"required", &s, required, "\nabc\n", "Please enter value."},
      {"validated", &s, validated, "ab\nabc\n", "at least 3 characters"},
  };
  for (const auto& c : cases) {
    out_.Take();
    auto p = Make(c.input, "Q", c.opts);
    EXPECT_EQ(p.Resolve(c.dest), nullptr) << c.name;
    // The line feeds on both sides make sure the message stands on a line of its own.
    EXPECT_NE(out_.str().find("\n" + c.message + "\n"), std::string::npos) << c.name << ": " << out_.str();
  }
  // The second answer of each row must have reached its variable after the first was refused.
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(s, "abc");
}

TEST_F(PromptTest, NoLoopReturnsTheInputError) {
  PromptOptions opts;
  // Makes the first bad answer final: its error is returned and the question is not repeated.
  opts.NoLoop = true;
  int64_t i = 0;
  EXPECT_EQ(Make("abc\n", "N", opts).Resolve(&i), ErrInputNotNumber());
  double d = 0;
  EXPECT_EQ(Make("abc\n", "N", opts).Resolve(&d), ErrInputNotFloatNumber());
  // Required refuses an empty answer even though i already holds a value that could serve as the
  // default.
  opts.Required = true;
  EXPECT_EQ(Make("\n", "N", opts).Resolve(&i), ErrInputEmpty());
  std::string choice;
  EXPECT_EQ(Make("\n", "C", opts, {"a", "b"}).Resolve(&choice), ErrInputEmpty());
  opts.Required = false;
  // A non-number and a number outside the list keep separate errors here, while the looping
  // SelectOne meets both with the same range message.
  EXPECT_EQ(Make("x\n", "C", opts, {"a", "b"}).Resolve(&choice), ErrInputNotNumber());
  EXPECT_EQ(Make("3\n", "C", opts, {"a", "b"}).Resolve(&choice), ErrInputOutOfRange());
  EXPECT_EQ(choice, "");
}

TEST_F(PromptTest, DefaultsShownInTheQuestion) {
  struct Case {
    const char* name;
    Destination dest;
    bool required;
    std::string want;
  };
  bool yes = true;
  bool no = false;
  int16_t small = -3;
  float f = 2.5f;
  std::string text = "eu-de";
  // For a dynamic value, the type it holds when the prompt starts decides how it is shown and
  // parsed.
  Value dyn = uint64_t{8};
  // The capital letter marks the default of a yes/no question. When an answer is required the
  // default cannot be taken by pressing enter, so it is not shown.
  const Case cases[] = {
      {"bool true", &yes, false, "Q [Y/n]> "}, {"bool false", &no, false, "Q [y/N]> "},
      {"bool required", &no, true, "Q [y/n]> "}, {"int", &small, false, "Q (-3)> "},
      {"float", &f, false, "Q (2.5)> "},         {"text", &text, false, "Q (eu-de)> "},
      {"text required", &text, true, "Q> "},     {"dynamic", &dyn, false, "Q (8)> "},
  };
  for (const auto& c : cases) {
    out_.Take();
    PromptOptions opts;
    opts.Required = c.required;
    // Lets the required rows stop at the empty answer instead of asking again.
    opts.NoLoop = true;
    Make("\n", "Q", opts).Resolve(c.dest);
    EXPECT_EQ(out_.str().substr(0, c.want.size()), c.want) << c.name;
  }
}

TEST_F(PromptTest, TypedDestinations) {
  int8_t i8 = 0;
  EXPECT_EQ(Make("-128\n", "Q").Resolve(&i8), nullptr);
  EXPECT_EQ(i8, -128);
  uint32_t u32 = 0;
  // "+7" is refused and asked again, then the largest 32-bit value is taken.
  EXPECT_EQ(Make("+7\n4294967295\n", "Q").Resolve(&u32), nullptr);
  EXPECT_EQ(u32, 4294967295u) << "a sign is not part of an unsigned number";
  int64_t i64 = 0;
  EXPECT_EQ(Make("+42\n", "Q").Resolve(&i64), nullptr);
  EXPECT_EQ(i64, 42);
  float f = 0;
  EXPECT_EQ(Make("1e3\n", "Q").Resolve(&f), nullptr);
  EXPECT_EQ(f, 1000.0f);
  std::string s = "keep";
  EXPECT_EQ(Make("\n", "Q").Resolve(&s), nullptr);
  EXPECT_EQ(s, "keep") << "an empty answer leaves the destination alone";

  Value dyn = int64_t{5};
  EXPECT_EQ(Make("x\n-9\n", "Q").Resolve(&dyn), nullptr);
  EXPECT_EQ(dyn, Value(int64_t{-9}));
  // Storing another type changes how the next answer is read: now yes or no, and text further
  // down.
  dyn = true;
  EXPECT_EQ(Make("no\n", "Q").Resolve(&dyn), nullptr);
  EXPECT_EQ(dyn, Value(false));
  dyn = std::string("a");
  EXPECT_EQ(Make("b c\n", "Q").Resolve(&dyn), nullptr);
  EXPECT_EQ(dyn, Value(std::string("b c")));
}

// Values are refused rather than wrapped or cut. 300 exceeds the 127 of int8_t, the next three are
// each one above their type's maximum, 1e39 exceeds float's roughly 3.4e38, and 1e400 exceeds
// double's roughly 1.8e308.
TEST_F(PromptTest, NumbersBeyondTheDestinationAreRefused) {
  PromptOptions opts;
  opts.NoLoop = true;
  int8_t i8 = 1;
  EXPECT_EQ(Make("300\n", "Q", opts).Resolve(&i8), ErrInputNotNumber());
  EXPECT_EQ(i8, 1);
  uint16_t u16 = 1;
  EXPECT_EQ(Make("65536\n", "Q", opts).Resolve(&u16), ErrInputNotNumber());
  int64_t i64 = 1;
  EXPECT_EQ(Make("9223372036854775808\n", "Q", opts).Resolve(&i64), ErrInputNotNumber());
  uint64_t u64 = 1;
  EXPECT_EQ(Make("18446744073709551616\n", "Q", opts).Resolve(&u64), ErrInputNotNumber());
  float f = 1;
  EXPECT_EQ(Make("1e39\n", "Q", opts).Resolve(&f), ErrInputNotFloatNumber());
  double d = 1;
  EXPECT_EQ(Make("1e400\n", "Q", opts).Resolve(&d), ErrInputNotFloatNumber());
}

// A destination is checked before anything is written, so the user never sees a question whose
// answer could not be stored.
TEST_F(PromptTest, InvalidDestinationsShowNothing) {
  EXPECT_EQ(base::MessageOf(Make("1\n", "Q").Resolve(static_cast<int32_t*>(nullptr))),
            "Q (invalid destination: nil)");
  // An empty value holds no type, so there is nothing to parse the answer as.
  Value empty;
  EXPECT_EQ(base::MessageOf(Make("1\n", "Q").Resolve(&empty)),
            "Q (invalid destination: pointer to an interface of an unknown type invalid)");
  bool b = false;
  EXPECT_EQ(base::MessageOf(Make("1\n", "Pick", {}, {"a"}).Resolve(&b)),
            "Pick (unsupported destination type: *bool)");
  EXPECT_EQ(base::MessageOf(Make("1\n", "Pick", {}, {"a"}).Resolve(static_cast<std::string*>(nullptr))),
            "Pick (invalid destination: nil)");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PromptTest, ChoicesShowTheCurrentChoice) {
  // "b" is the second choice, so the question offers (2). After the refused 4 the whole list is
  // printed again.
  std::string region = "b";
  auto p = Make("4\n3\n", "Region", {}, {"a", "b", "c"});
  EXPECT_EQ(p.Resolve(&region), nullptr);
  EXPECT_EQ(region, "c");
  const std::string q = "Region\n1. a\n2. b\n3. c\nEnter a number (2)> ";
  EXPECT_EQ(out_.str(), q + "4\nPlease enter a number between 1 to 3.\n" + q + "3\n");

  out_.Take();
  // The current text is not among the choices, which leaves the parentheses empty.
  std::string none = "z";
  Make("\n", "R", {}, {"x", "x"}).Resolve(&none);
  EXPECT_EQ(out_.str(), "R\n1. x\n2. x\nEnter a number ()> \n");
  out_.Take();
  // With equal choices the last match gives the number shown, here 2.
  std::string last = "x";
  PromptOptions opts;
  opts.NoLoop = true;
  EXPECT_EQ(Make("9\n", "R", opts, {"x", "x"}).Resolve(&last), ErrInputOutOfRange());
  EXPECT_EQ(out_.str(), "R\n1. x\n2. x\nEnter a number (2)> 9\n");
}

// A reader handing out scripted pieces: text, or an error.
class ScriptReader : public Reader {
 public:
  // A step with an error returns that error and ignores its data; one with neither stands for a
  // read that yields no bytes.
  struct Step {
    std::string data;
    base::ErrorPtr err;
  };
  explicit ScriptReader(std::deque<Step> steps) : steps_(std::move(steps)) {}
  // Serves the front step only, at most n bytes at a time, so one read never joins two steps. Once
  // the script is used up, each read reports the end of input.
  base::Result<size_t> Read(char* buf, size_t n) override {
    if (steps_.empty()) return ErrEOF();
    Step& s = steps_.front();
    if (s.err) {
      // Copied first, because removing the step destroys the object that s refers to.
      auto e = s.err;
      steps_.pop_front();
      return e;
    }
    if (s.data.empty()) {
      steps_.pop_front();
      return size_t{0};
    }
    const size_t k = std::min(n, s.data.size());
    std::copy_n(s.data.data(), k, buf);
    // Keeps what did not fit into the buffer for the next read.
    s.data.erase(0, k);
    if (s.data.empty()) steps_.pop_front();
    return k;
  }

 private:
  std::deque<Step> steps_;
};

TEST(ReadLineTest, Semantics) {
  const auto broken = base::MakeError("read: input/output error");
  {
    // The "cd" after the empty read is not part of the returned line.
    ScriptReader r({{"ab", nullptr}, {"", nullptr}, {"cd\n", nullptr}});
    auto line = readLine(r);
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(*line, "ab") << "a read yielding nothing ends the line";
  }
  {
    ScriptReader r({{"abc", nullptr}, {"", broken}});
    auto line = readLine(r);
    EXPECT_EQ(line.error(), broken) << "the error is returned, the bytes read are dropped";
  }
  {
    // All three calls share one reader, so a line reader that read ahead would lose "two".
    StringReader r("one\ntwo\n");
    EXPECT_EQ(*readLine(r), "one");
    EXPECT_EQ(*readLine(r), "two") << "no byte beyond the line feed is consumed";
    EXPECT_EQ(readLine(r).error(), ErrEOF());
  }
  {
    StringReader r("\t x y \r\n");
    EXPECT_EQ(*readLine(r), "x y");
  }
}

}  // namespace
