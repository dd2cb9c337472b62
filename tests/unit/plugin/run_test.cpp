// The action guard and the exit statuses of a run, on a small application
// of the command-line framework whose one action misbehaves on purpose.
#include "plugin/commands/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/cli/exit_error.h"
#include "plugin/errors/errors.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"
#include "sdk/trace/printer.h"
#include "unit/support/trace_capture.h"
#include "unit/configuration/test_support.h"

namespace {

using base::cli::ExitError;

using test_support::TraceCapture;

// Runs a one-command application whose action sits behind ActionWrapper. The framework's streams
// and the UI's streams are captured apart, so a test can tell who wrote a text and where. LogIn,
// or an assignment to context_, has to come before Run, which dereferences context_.
class ActionGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values inherited from the shell could add trace lines or colour to texts that are compared
    // exactly.
    for (const char* n :
         {"SKYLOOM_TRACE", "CERUVEX_TRACE", "SKYLOOM_COLOR", "CERUVEX_COLOR", "CERUVEX_CLI"}) {
      env_.Set(n, std::nullopt);
    }
    env_.Set("SKYLOOM_CLI", "skyloom");
    env_.Set("SKYLOOM_CONFIG_HOME", dir_.path().string());
    trace_ = std::make_shared<TraceCapture>();
    // The logger is shared by the whole process, which is why TearDown replaces it: later tests
    // must not write into this fixture's capture.
    sdk::trace::SetLogger(trace_);
    sdk::terminal::SetNoColor(true);
    ui_ = sdk::terminal::NewUI(in_, out_, err_);
  }
  void TearDown() override { sdk::trace::SetLogger(sdk::trace::NewLogger("")); }

  // The cloud the user is logged in to; empty: not logged in.
  void LogIn(const std::string& cloud) {
    // No configuration file at all stands for a user who is not logged in. The context is built
    // after the file is in place.
    if (!cloud.empty()) {
      ox_test::WriteFile(dir_ / "config.json",
                         R"({"IAMToken":"Bearer a.b.c","CloudType":")" + cloud + R"("})");
    }
    context_ = sdk::plugin::InitPluginContext("ox-cli");
  }

  // Runs "tool probe ARG" where probe's action is inner behind the guard.
  base::ErrorPtr Run(std::function<base::ErrorPtr(base::cli::Context&)> inner) {
    app_.Name = "tool";
    app_.Writer = [this](const std::string& s) { app_out_ += s; };
    app_.ErrWriter = [this](const std::string& s) { app_err_ += s; };
    base::cli::Command probe;
    probe.Name = "probe";
    probe.Aliases = {"p"};
    probe.Usage = "tool probe ARG";
    probe.Description = "Probe the guard";
    probe.action = plugin::commands::ActionWrapper(
        [this, inner](base::cli::Context& c) {
          // Set before inner is called, so that a refusal by the guard can be told from an action
          // that ran and failed.
          ran_ = true;
          return inner(c);
        },
        *context_, *ui_);
    app_.Commands = {probe};
    // The command is called by its alias "p", so the guard must cope with a typed name that
    // differs from the command's own.
    return app_.Run({"tool", "p", "ARG"});
  }

  ox_test::TempDir dir_;
  ox_test::ScopedEnv env_;
  std::shared_ptr<TraceCapture> trace_;
  // The streams are declared before ui_, which is built on them, so they are destroyed after it.
  sdk::terminal::StringReader in_{""};
  sdk::terminal::StringWriter out_, err_;  // the UI's streams
  std::unique_ptr<sdk::terminal::UI> ui_;
  std::shared_ptr<sdk::plugin::PluginContext> context_;
  base::cli::App app_;
  std::string app_out_, app_err_;  // the framework's streams
  // Run sets this but does not clear it; a test with several runs has to reset it before each.
  bool ran_ = false;
};

// Gives -1 both for success (a null error) and for an error that carries no exit status, a value
// none of the expected exit statuses uses.
int StatusOf(const base::ErrorPtr& err) {
  const auto* exit = base::As<ExitError>(err);
  return exit == nullptr ? -1 : exit->Code();
}

// Whatever the action throws must end as an ExitError with status 1 and one line on the
// framework's error stream, while the UI's streams stay empty.
TEST_F(ActionGuard, AbnormalFailuresBecomeStatusOneWithTheirText) {
  struct Case {
    const char* name;
    std::function<base::ErrorPtr(base::cli::Context&)> action;
    std::string err;  // on the framework's error stream
  };
  const Case cases[] = {
      {"runtime error", [](base::cli::Context&) -> base::ErrorPtr { throw std::runtime_error("boom"); },
       "boom\n"},
      {"fatal configuration error",
       [](base::cli::Context&) -> base::ErrorPtr {
         // The wrapped error "x" is absent from the expected line: what is shown is the second
         // argument alone.
         throw sdk::plugin::FatalConfigError(base::MakeError("x"),
                                             "configuration error: write cfg: disk full");
       },
       "configuration error: write cfg: disk full\n"},
      {"out of range",
       [](base::cli::Context& c) -> base::ErrorPtr { return base::MakeError(c.Args().at(5)); },
       ""},  // the library's own text; checked below only for being there
      {"not an exception", [](base::cli::Context&) -> base::ErrorPtr { throw 42; }, "unexpected failure\n"},
  };
  LogIn("public");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_out_.clear();
    app_err_.clear();
    const base::ErrorPtr err = Run(c.action);
    EXPECT_EQ(StatusOf(err), 1);
    // Only the out of range case comes here. The command line has a single argument, so at(5)
    // throws, and the wording of that exception belongs to the standard library.
    if (c.err.empty()) {
      EXPECT_FALSE(app_err_.empty());
      EXPECT_EQ(app_err_.back(), '\n');
    } else {
      EXPECT_EQ(app_err_, c.err);
    }
    EXPECT_EQ(app_out_, "");
  }
  // Neither stream is emptied between the cases, so one check after the loop covers all of them.
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ActionGuard, UsageErrorsShowFailedThenTheHelpAndGiveStatusTwo) {
  LogIn("public");
  const base::ErrorPtr err = Run(
      [](base::cli::Context&) { return plugin::errors::NewInvalidUsageError("GATEWAY_ID is required."); });
  EXPECT_EQ(StatusOf(err), 2);
  // The text is already on the UI's error stream; a message left in the returned error could make
  // the framework print it a second time.
  EXPECT_EQ(err->Message(), "");
  EXPECT_EQ(err_.str(), "FAILED\nIncorrect Usage: GATEWAY_ID is required.\n\n");
  EXPECT_EQ(out_.str(), "");
  // The help of the running command (called by its alias), on standard output.
  EXPECT_EQ(app_out_.rfind("NAME:\n   probe - Probe the guard\n\nUSAGE:\n   tool probe ARG\n", 0), 0u)
      << app_out_;
  EXPECT_EQ(app_err_, "");

  // An empty usage message reads "Incorrect Usage.".
  err_.Take();
  // app_out_ still holds the help of the first run, so only the UI's error stream is compared
  // here.
  EXPECT_EQ(StatusOf(Run([](base::cli::Context&) { return plugin::errors::NewInvalidUsageError(""); })), 2);
  EXPECT_EQ(err_.str(), "FAILED\nIncorrect Usage.\n\n");
}

// The login check comes first: without a configuration there is no public cloud either, yet the
// message is about logging in. The cloud type is compared by exact spelling, so "Public" is
// refused. Unlike usage errors, these refusals go to the UI's standard output.
TEST_F(ActionGuard, ChecksLoginAndCloudBeforeTheAction) {
  struct Case {
    std::string cloud;
    bool runs;
    std::string out;
  };
  const Case cases[] = {
      {"", false, "FAILED\nNot logged in. Use 'skyloom login' to log in.\n\n"},
      {"dedicated", false, "FAILED\nThe operation is only supported in Quorvel public cloud.\n\n"},
      {"Public", false, "FAILED\nThe operation is only supported in Quorvel public cloud.\n\n"},
      {"public", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cloud);
    // A fresh directory for each case keeps the configuration of one from serving as the login of
    // the next.
    ox_test::TempDir dir;
    env_.Set("SKYLOOM_CONFIG_HOME", dir.path().string());
    if (!c.cloud.empty()) {
      ox_test::WriteFile(dir / "config.json",
                         R"({"IAMToken":"Bearer a.b.c","CloudType":")" + c.cloud + R"("})");
    }
    context_ = sdk::plugin::InitPluginContext("ox-cli");
    ran_ = false;
    out_.Take();
    const base::ErrorPtr err = Run([](base::cli::Context&) -> base::ErrorPtr { return nullptr; });
    EXPECT_EQ(ran_, c.runs);
    // A permitted action returns null, which StatusOf reports as -1; a refusal is an ExitError
    // with status 1.
    EXPECT_EQ(StatusOf(err), c.runs ? -1 : 1);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), "");
  }
}

// An ExitError brings its own status, even 0, and prints nothing more. A ParseError gives 2 and
// other errors 1; for both the user sees just "FAILED" and the reason goes to the trace.
TEST_F(ActionGuard, ExitStatusOfWhatTheRunReturned) {
  struct Case {
    const char* name;
    base::ErrorPtr err;
    int status;
    std::string out;
    std::string trace;
  };
  const Case cases[] = {
      {"success", nullptr, 0, "", ""},
      {"exit error", base::cli::NewExitError("", 3), 3, "", ""},
      {"exit error with status 0", base::cli::NewExitError("", 0), 0, "", ""},
      {"refused command line", base::Make<base::cli::ParseError>("flag provided but not defined: -bogus"), 2,
       "FAILED\n", "Failing with error:  flag provided but not defined: -bogus\n"},
      {"any other error", base::MakeError("broken"), 1, "FAILED\n", "Failing with error:  broken\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Take();
    // The capture gathers text across calls, so it is emptied to leave each case with its own
    // line.
    trace_->text.clear();
    EXPECT_EQ(plugin::commands::exitStatusOf(c.err, *ui_), c.status);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(trace_->text, c.trace);
  }
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
