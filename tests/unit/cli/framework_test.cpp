/*
 * Tests the command line from the raw arguments to the printed help. The first tests call
 * ReorderArgs, FlagSet and AlignTabs directly; the others send complete argument lists through
 * App::Run. The fixture's application writes to the strings out and err, and its delete action
 * stores its arguments in seen_args, so a test reads from these what a run did. Both strings are
 * appended to, which is why the tests clear them between runs. The help templates and the help
 * printer belong to the whole process, and tests that replace them hold a HelpSettingsGuard.
 */
#include <gtest/gtest.h>

#include "base/cli/app.h"
#include "base/tab_align.h"
#include "base/text_template.h"

namespace {

using namespace base::cli;
using base::tmpl::Value;

// ReorderArgs gets no flag definitions, so it goes by the form of the arguments. In g1 --name n c1
// the n directly behind the flag moves along with it, giving --name n g1 c1; with --name=n the
// value is already attached and c1 stays where it is.
TEST(ReorderArgs, FlagsMoveToTheFrontWithTheirValues) {
  struct Case {
    std::vector<std::string> in, want;
  };
  // From -- on nothing is moved, or -x there would turn into a flag. A lone - counts as an
  // argument and ends up behind the flags.
  const Case cases[] = {
      {{"GW1", "-f"}, {"-f", "GW1"}},
      {{"-f", "GW1"}, {"-f", "GW1"}},
      {{"g1", "--name", "n", "c1"}, {"--name", "n", "g1", "c1"}},
      {{"g1", "--name=n", "c1"}, {"--name=n", "g1", "c1"}},
      {{"a", "--", "-x", "b"}, {"a", "--", "-x", "b"}},
      {{"-", "--output", "json"}, {"--output", "json", "-"}},
      {{"--name", "-f", "x"}, {"--name", "-f", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReorderArgs(c.in), c.want);
}

TEST(FlagSet, ParsesLikeUsersExpect) {
  // "force, f" declares two names for one flag, not two flags.
  const std::vector<Flag> flags = {BoolFlag("force, f", "u"), StringFlag("name", "u"),
                                   StringFlag("output", "u")};
  // In a row with an error text only the error is compared; the remaining fields count for
  // successful rows.
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: success
    std::string name;
    bool force;
    std::vector<std::string> positional;
  };
  // One and two hyphens mean the same, but three are an error. Messages name the flag with a
  // single hyphen however it was typed. A boolean flag takes a value only with =, so in -f GW1 the
  // GW1 remains an argument.
  const Case cases[] = {
      {{"-f", "GW1"}, "", "", true, {"GW1"}},
      {{"--force", "GW1"}, "", "", true, {"GW1"}},
      {{"--name", "a b", "x"}, "", "a b", false, {"x"}},
      {{"-name=v", "x"}, "", "v", false, {"x"}},
      {{"--name="}, "", "", false, {}},
      {{"--force=false"}, "", "", false, {}},
      {{"--", "-f"}, "", "", false, {"-f"}},
      {{"x", "-f"}, "", "", false, {"x", "-f"}},  // not reordered: parsing stops at x
      {{"--bogus"}, "flag provided but not defined: -bogus", "", false, {}},
      {{"--name"}, "flag needs an argument: -name", "", false, {}},
      {{"--force=maybe"}, "invalid boolean value \"maybe\" for -force: parse error", "", false, {}},
      {{"-f", "--force"}, "Cannot use two forms of the same flag: f force", "", true, {}},
      {{"---x"}, "bad flag syntax: ---x", "", false, {}},
      // What was typed is repeated with its controls shown, not obeyed.
      {{"--bo\x1b[2Jgus"}, "flag provided but not defined: -bo\\x1b[2Jgus", "", false, {}},
      {{"-\x9b"}, "flag provided but not defined: -\xef\xbf\xbd", "", false, {}},
      {{"--force=\x07\r"}, "invalid boolean value \"\\x07\\x0d\" for -force: parse error", "", false, {}},
      {{"---\x1b]0;t\x07"}, "bad flag syntax: ---\\x1b]0;t\\x07", "", false, {}},
  };
  for (const auto& c : cases) {
    // A fresh set for each row, so that values parsed for one row cannot show up in the next.
    FlagSet set(flags);
    base::ErrorPtr err = set.Parse(c.args);
    if (!c.error.empty()) {
      // Stops on a missing error, since its message is read next.
      ASSERT_NE(err, nullptr) << c.args.front();
      EXPECT_EQ(err->Message(), c.error);
      // Callers tell wrong usage from other failures by this type.
      EXPECT_TRUE(base::Is<ParseError>(err));
      continue;
    }
    // The message after << is evaluated only when the assertion fails, that is, when err is not
    // null.
    ASSERT_EQ(err, nullptr) << err->Message();
    EXPECT_EQ(set.String("name"), c.name);
    // Either name reads the same flag, whichever was typed.
    EXPECT_EQ(set.Bool("f"), c.force);
    EXPECT_EQ(set.Bool("force"), c.force);
    EXPECT_EQ(set.Args(), c.positional);
  }
  // String returns empty text both for a flag given as empty and for one not given; IsSet tells
  // them apart.
  FlagSet empty_value(flags);
  ASSERT_EQ(empty_value.Parse({"--output", ""}), nullptr);
  EXPECT_TRUE(empty_value.IsSet("output"));  // given with an empty value still counts
  EXPECT_FALSE(empty_value.IsSet("name"));
}

// A column is as wide as its widest cell plus two blanks, counted within a run of neighbouring
// lines with tabs. "long" gives a width of 6, so "a" gets five blanks. The line "plain" has no tab
// and ends the run, so "bb" starts anew with a width of 4.
TEST(TabAlign, PadsEachRunOfTabbedLines) {
  EXPECT_EQ(base::AlignTabs("a\tx\nlong\ty\nplain\nbb\tz"), "a     x\nlong  y\nplain\nbb  z");
  EXPECT_EQ(base::AlignTabs("no tabs\n"), "no tabs\n");
  // Widths count code points, not bytes.
  EXPECT_EQ(base::AlignTabs("\xc3\xa9\tx\nab\ty"), "\xc3\xa9   x\nab  y");
}

// A small application that records what happened.
struct AppFixture : ::testing::Test {
  std::string out, err;
  // The arguments left to the delete action in its latest run; empty if it has not run since the
  // last clear.
  std::vector<std::string> seen_args;
  App app;
  void SetUp() override {
    app.Name = "tool";
    app.Version = "1.2.3";
    // The writers and the action below capture this. They stay valid because app is a member of
    // the same fixture and does not outlive it.
    app.Writer = [this](const std::string& s) { out += s; };
    app.ErrWriter = [this](const std::string& s) { err += s; };
    Command del;
    del.Name = "delete";
    del.Aliases = {"d"};
    del.Usage = "tool delete ID";
    del.Description = "Delete it";
    del.Flags = {BoolFlag("force, f", "Force it")};
    del.action = [this](Context& c) -> base::ErrorPtr {
      // Stored before the check of the flag, so a refused run leaves its arguments here too.
      seen_args = c.Args();
      // Without the flag the action fails with exit code 1, which gives the tests an error that
      // comes from an action and not from parsing.
      if (!c.Bool("force")) return NewExitError("refused", 1);
      return nullptr;
    };
    app.Commands = {del};
  }
};

TEST_F(AppFixture, DispatchHelpVersionAndErrors) {
  // The alias finds the command, and -f is accepted behind X because the arguments are reordered
  // before parsing.
  EXPECT_EQ(app.Run({"tool", "d", "X", "-f"}), nullptr);
  EXPECT_EQ(seen_args, std::vector<std::string>{"X"});

  auto exit = app.Run({"tool", "delete", "X"});
  ASSERT_TRUE(base::Is<ExitError>(exit));
  EXPECT_EQ(base::As<ExitError>(exit)->Code(), 1);
  // The application itself prints the message of an exit error, with a line feed, and also returns
  // the error to the caller.
  EXPECT_EQ(err, "refused\n");

  err.clear();
  auto unknown = app.Run({"tool", "nosuch"});
  ASSERT_TRUE(base::Is<ExitError>(unknown));
  // An unknown command has exit code 3, apart from the 1 that the action chose.
  EXPECT_EQ(base::As<ExitError>(unknown)->Code(), 3);
  EXPECT_EQ(err, "No help topic for 'nosuch'\n");

  err.clear();
  // The unknown name is echoed in the message, so its ESC and carriage return must appear as
  // visible escapes.
  EXPECT_EQ(base::As<ExitError>(app.Run({"tool", "no\x1b[2Jsuch\r"}))->Code(), 3);
  EXPECT_EQ(err, "No help topic for 'no\\x1b[2Jsuch\\x0d'\n");

  out.clear();
  EXPECT_EQ(app.Run({"tool", "-v"}), nullptr);
  EXPECT_EQ(out, "tool version 1.2.3\n");

  out.clear();
  seen_args.clear();
  EXPECT_EQ(app.Run({"tool", "delete", "-h"}), nullptr);
  EXPECT_TRUE(seen_args.empty());  // the action did not run
  EXPECT_NE(out.find("tool delete ID"), std::string::npos);

  out.clear();
  auto bad = app.Run({"tool", "delete", "--bogus"});
  ASSERT_TRUE(base::Is<ParseError>(bad));
  // rfind with position 0 can match only at the very start, so this checks the first line and
  // leaves the help after it open.
  EXPECT_EQ(out.rfind("Incorrect Usage: flag provided but not defined: -bogus\n\n", 0), 0u) << out;

  out.clear();
  auto bad_app = app.Run({"tool", "--bogus"});
  ASSERT_TRUE(base::Is<ParseError>(bad_app));
  // For the application's own flags the wording differs in one character: a full stop after Usage,
  // where a command has a colon.
  EXPECT_EQ(out.rfind("Incorrect Usage. flag provided but not defined: -bogus\n\n", 0), 0u) << out;

  out.clear();
  EXPECT_EQ(app.Run({"tool"}), nullptr);
  EXPECT_EQ(out.rfind("NAME:\n   tool - ", 0), 0u) << out;
}

// A command that holds only its names and takes the rest from the record
// details gives: that record's flags are parsed and its texts shown, and
// it is asked for only by a run that needs them.
TEST_F(AppFixture, ACommandsDetailsComeFromItsRecordWhenNeeded) {
  Command full;
  full.Name = "show";
  full.Aliases = {"s"};
  full.Usage = "tool show ID [--output FORMAT]";
  full.Description = "Show it";
  full.Flags = {StringFlag("output", "Output format")};
  // Counts the requests for the record; the zero below is what proves that it was not needed.
  int asked = 0;
  std::string format;
  Command show;
  show.Name = "show";
  show.Aliases = {"s"};
  // The explicit return type matters: without it the lambda would return a copy and not a
  // reference to full, which lives until the end of the test.
  show.details = [&]() -> const Command& {
    ++asked;
    return full;
  };
  show.action = [&](Context& c) -> base::ErrorPtr {
    format = c.String("output");
    return nullptr;
  };
  app.Commands.push_back(show);

  // Another command, an unknown name, the version: the record is not made.
  EXPECT_EQ(app.Run({"tool", "d", "X", "-f"}), nullptr);
  // Looking up a name needs the names alone, even when nothing matches.
  EXPECT_EQ(base::As<ExitError>(app.Run({"tool", "shwo"}))->Code(), 3);
  EXPECT_EQ(app.Run({"tool", "-v"}), nullptr);
  EXPECT_EQ(asked, 0);

  // Its own run parses the record's flags (its own list is empty).
  EXPECT_EQ(app.Run({"tool", "s", "X", "--output", "json"}), nullptr);
  // The list of flags in show itself is empty, so this value can only have been parsed with the
  // flags of full.
  EXPECT_EQ(format, "json");
  // How often the record is asked for during a run is left open; it has to be at least once.
  EXPECT_GT(asked, 0);

  // Its help, a parse error and the application's help show the record's texts.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"tool", "show", "-h"}, {"tool", "show", "--bogus"}}) {
    SCOPED_TRACE(args.back());
    out.clear();
    (void)app.Run(args);
    // The help of the command and the help after a parse error are checked alike, because both
    // have to take the texts from the record.
    EXPECT_NE(out.find("show - Show it\n"), std::string::npos) << out;
    EXPECT_NE(out.find("tool show ID [--output FORMAT]"), std::string::npos) << out;
    EXPECT_NE(out.find("--output value"), std::string::npos) << out;
    EXPECT_NE(out.find("Output format"), std::string::npos) << out;
  }
  out.clear();
  EXPECT_EQ(app.Run({"tool"}), nullptr);
  // The list of commands shows descriptions, so this help needs the record too, although no
  // command was named.
  EXPECT_NE(out.find("show"), std::string::npos) << out;
  EXPECT_NE(out.find("Show it\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// Puts the process-wide help settings back after a test that replaces them.
struct HelpSettingsGuard {
  // The settings are copied when the guard is created, so it has to be declared before a test
  // changes the first of them.
  std::string command = CommandHelpTemplate(), app = AppHelpTemplate();
  HelpPrinterFunc printer = HelpPrinter();
  // Also runs when an ASSERT leaves the test early; otherwise the replaced settings would reach
  // the tests that follow in the process.
  ~HelpSettingsGuard() {
    CommandHelpTemplate() = command;
    AppHelpTemplate() = app;
    HelpPrinter() = printer;
  }
};

TEST_F(AppFixture, HelpUsesTheReplaceableTemplatesAndAWrappedPrinter) {
  HelpSettingsGuard guard;
  // Aliases and flags come from the data that the application hands to the printer. A flag prints
  // as its names, a tab and its usage, and the printer turns the tab into blanks.
  CommandHelpTemplate() =
      "{{.Name}}{{with .Aliases}}{{range .}}, {{.}}{{end}}{{end}}\n{{range .VisibleFlags}}{{.}}\n{{end}}";
  AppHelpTemplate() = "{{.Name}}:{{range .VisibleCommands}} {{.Name}}{{end}}\n";
  // The wrapper renders with the previous printer (which aligns the
  // columns) into a buffer and writes the result in one piece.
  const HelpPrinterFunc previous = HelpPrinter();
  int writes = 0;
  // The previous printer is captured by value. Asking HelpPrinter() for it inside the lambda would
  // return the lambda itself and recurse without end.
  HelpPrinter() = [previous, &writes](const Sink& sink, const std::string& templ, const Value& data) {
    std::string buffer;
    previous([&buffer](const std::string& s) { buffer += s; }, templ, data);
    ++writes;
    sink("[" + buffer + "]");
  };

  ASSERT_EQ(app.Run({"tool", "delete", "--help"}), nullptr);
  // The brackets enclose the whole help once, which shows that the pieces were gathered before
  // anything reached the sink.
  EXPECT_EQ(out, "[delete, d\n--force, -f  Force it\n]");
  EXPECT_TRUE(seen_args.empty()) << "the help flag does not run the action";
  out.clear();
  ASSERT_EQ(app.Run({"tool"}), nullptr);
  EXPECT_EQ(out, "[tool: delete\n]");
  // One write for each of the two helps.
  EXPECT_EQ(writes, 2);
}

// A template made by a function: made at the first help that shows it and
// only then, once, and replaced like a text.
TEST_F(AppFixture, AMadeTemplateIsMadeByTheFirstHelpThatShowsIt) {
  HelpSettingsGuard guard;
  int command_made = 0, app_made = 0;
  // MakeWith only stores the function; the counters show when it is called.
  CommandHelpTemplate().MakeWith([&] {
    ++command_made;
    return std::string("command {{.Name}}\n");
  });
  AppHelpTemplate().MakeWith([&] {
    ++app_made;
    return std::string("app {{.Name}}\n");
  });
  ASSERT_EQ(app.Run({"tool", "delete", "X", "-f"}), nullptr);
  EXPECT_EQ(command_made + app_made, 0) << "a run without help makes neither";

  // Two helps but one call: the text made for the first is kept for the second.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(app.Run({"tool", "delete", "-h"}), nullptr);
  EXPECT_EQ(out, "command delete\ncommand delete\n");
  EXPECT_EQ(command_made, 1);
  // Showing a command's help leaves the application's template unmade.
  EXPECT_EQ(app_made, 0);

  out.clear();
  ASSERT_EQ(app.Run({"tool"}), nullptr);
  EXPECT_EQ(out, "app tool\n");
  EXPECT_EQ(app_made, 1);

  // A text set afterwards wins over the made one.
  AppHelpTemplate() = "plain\n";
  out.clear();
  ASSERT_EQ(app.Run({"tool"}), nullptr);
  EXPECT_EQ(out, "plain\n");
  // The count stays at 1, so the function is not called again once a text has replaced it.
  EXPECT_EQ(app_made, 1);
}

TEST_F(AppFixture, FlagBeforeOrAfterTheArgumentParsesTheSame) {
  // The last spelling puts -- between the flag and X; it ends the flags and is not passed on as an
  // argument.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"tool", "delete", "X", "-f"},
                                               {"tool", "delete", "-f", "X"},
                                               {"tool", "d", "--force", "X"},
                                               {"tool", "d", "X", "--force=true"},
                                               {"tool", "d", "-f", "--", "X"}}) {
    // Cleared for each spelling, or the X of the run before would hide an action that did not run.
    seen_args.clear();
    EXPECT_EQ(app.Run(args), nullptr) << args[2] << " " << args[3];
    EXPECT_EQ(seen_args, std::vector<std::string>{"X"}) << args[2] << " " << args[3];
  }
  // Both names of one flag: refused before the action runs.
  seen_args.clear();
  out.clear();
  // The flag is set by both names, which is an error even though they agree.
  const auto both = app.Run({"tool", "delete", "X", "-f", "--force"});
  ASSERT_TRUE(base::Is<ParseError>(both));
  EXPECT_TRUE(seen_args.empty());
  EXPECT_EQ(out.rfind("Incorrect Usage: Cannot use two forms of the same flag: f force\n\n", 0), 0u) << out;
}

}  // namespace
