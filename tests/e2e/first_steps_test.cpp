// What a new user meets first, with the real ox-cli: help and the version
// in a home that cannot be written, the nearest command or flag named after
// a typo, a service that takes the request and never answers (the idle
// limit), and a wrong endpoint that answers an HTML page.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace first_steps_e2e {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// The usual user id of nobody on Linux. The fresh home is given to the same id that ox-cli runs
// under, so it can write there.
constexpr uid_t kNobody = 65534;

// Puts the status, the signal and both output streams into one text for failure messages.
std::string Describe(const testsupport::ProcessResult& r) {
  return "exit " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) + "\n--- out\n" + r.out +
         "\n--- err\n" + r.err;
}

// --- Help without a usable configuration folder ------------------------------

// As the user nobody (a system user whose home is /nonexistent), against the
// same user with a fresh home of their own: the help texts and statuses are
// the same, and only a command that needs the login fails.
class HomeNotWritable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Giving a directory to another user and starting a process under another id both need root.
    // The skip leaves SetUp here, with fresh_ still empty.
    if (::geteuid() != 0) GTEST_SKIP() << "runs ox-cli as the user nobody, which needs root";
    // The process id keeps test processes running side by side apart; a directory left by an
    // earlier process with the same id is removed first.
    fresh_ = fs::temp_directory_path() / ("ox-fresh-home-" + std::to_string(::getpid()));
    fs::remove_all(fresh_);
    fs::create_directory(fresh_);
    ASSERT_EQ(::chown(fresh_.c_str(), kNobody, kNobody), 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no directory to remove.
    if (!fresh_.empty()) fs::remove_all(fresh_);
  }

  // Only the home differs between two calls with the same arguments, so a difference in the
  // results comes from the home.
  testsupport::ProcessResult RunAsNobody(const std::vector<std::string>& args, const std::string& home) const {
    testsupport::ProcessOptions options;
    options.uid = kNobody;
    options.clear_env = true;
    options.env = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}, {"SKYLOOM_CLI", "skyloom"}};
    // A directory that nobody can enter, wherever the tests themselves were started.
    options.cwd = "/";
    std::vector<std::string> argv{e2e::CliProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options);
  }

  fs::path fresh_;
};

TEST_F(HomeNotWritable, HelpVersionAndUnknownNamesAnswerAsInAFreshHome) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"help"}, {"help", "gateways"}, {"gateways", "-h"}, {"gateway-create", "--help"}, {"--version"},
      {"gatways"}, {"gateways", "--bogus"},
  };
  for (const auto& args : cases) {
    std::string what;
    for (const auto& a : args) what += a + " ";
    SCOPED_TRACE("ox-cli " + what);
    // The run in the fresh home supplies the expected texts, so a change of wording in the help
    // does not break this test.
    const auto fresh = RunAsNobody(args, fresh_.string());
    const auto unusable = RunAsNobody(args, "/nonexistent");
    EXPECT_EQ(unusable.exit_status, fresh.exit_status) << Describe(unusable);
    EXPECT_EQ(unusable.out, fresh.out);
    EXPECT_EQ(unusable.err, fresh.err);
    // Needed beside the comparisons: an error printed in both homes would still compare equal.
    EXPECT_THAT(unusable.err, Not(HasSubstr("configuration error")));
  }
  // The cases that are help of some kind end with 0, as in any home.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"gateways", "-h"}, {"--version"}}) {
    // The comparison above would also pass if both runs failed alike, so the status itself is
    // checked here.
    EXPECT_EQ(RunAsNobody(args, "/nonexistent").exit_status, 0);
  }
  // The runs must not have created the missing home either.
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

TEST_F(HomeNotWritable, ACommandThatNeedsTheLoginStillFailsWithTheReason) {
  const auto r = RunAsNobody({"gateways"}, "/nonexistent");
  // Standard output stays empty: the command stops before it announces the listing, and the reason
  // goes to standard error alone.
  EXPECT_EQ(r.exit_status, 2) << Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "configuration error: mkdir /nonexistent: permission denied\n");
}

// --- The nearest name after a typo ------------------------------------------

class NearestName : public ::testing::Test {
 protected:
  // No login is made, since none of these cases gets as far as needing one.
  e2e::OxHome home_;
};

TEST_F(NearestName, AnUnknownCommandOrFlagNamesTheNearestOneInTheUsersLanguage) {
  struct Case {
    std::vector<std::string> args;
    const char* locale;
    int status;
    std::string err;  // the whole of standard error
  };
  // Unknown commands end with 3 and unknown flags with 2. "gatways" lacks one letter of "gateways"
  // and gets a suggestion; "--colour" has no near flag, so its standard error is empty.
  const Case cases[] = {
      {{"gatways"}, "en_US.UTF-8", 3, "No help topic for 'gatways'\nDid you mean 'gateways'?\n"},
      {{"locatons"}, "de_DE.UTF-8", 3, "No help topic for 'locatons'\nMeinten Sie 'locations'?\n"},
      {{"conection-create"}, "fr_FR.UTF-8", 3,
       "No help topic for 'conection-create'\nVouliez-vous dire 'connection-create' ?\n"},
      {{"gws2"}, "ja_JP.UTF-8", 3, "No help topic for 'gws2'\n'gws' のことですか?\n"},
      // A beginning of three or more characters.
      {{"gateway-del"}, "en_US.UTF-8", 3, "No help topic for 'gateway-del'\nDid you mean 'gateway-delete'?\n"},
      // Nothing close: the line alone, as before.
      {{"deploy"}, "en_US.UTF-8", 3, "No help topic for 'deploy'\n"},
      {{"xy"}, "de_DE.UTF-8", 3, "No help topic for 'xy'\n"},
      // A flag of the command, after the usage text.
      {{"gateway-create", "--locaton", "us-south", "--name", "x"}, "en_US.UTF-8", 2, "Did you mean '--location'?\n"},
      {{"gateway-create", "--nmae", "x"}, "it_IT.UTF-8", 2, "Intendevi '--name'?\n"},
      {{"gateways", "--colour"}, "en_US.UTF-8", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " in " + c.locale);
    // LC_ALL takes precedence over the other locale variables, so the language does not depend on
    // the machine's settings.
    const auto r = home_.Run(c.args, "", {{"LC_ALL", c.locale}});
    EXPECT_EQ(r.exit_status, c.status) << Describe(r);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 2) {
      // For a flag the usage message goes to standard output and only the suggestion to standard
      // error. The text stops at the dash because the flag's name differs from case to case.
      EXPECT_THAT(r.out, HasSubstr("Incorrect Usage: flag provided but not defined: -"));
    }
  }
}

// --- A service that never answers -------------------------------------------

class IdleLimit : public ::testing::Test {
 protected:
  // One emulator serves all tests of the suite; SetUp resets it and logs in anew, so no test sees
  // another's state.
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(); }
  static void TearDownTestSuite() { emu_.reset(); }
  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
  }
  // Some tests leave their fault queued, and it is cleared here.
  void TearDown() override { emu_->ClearFaults(); }

  struct Timed {
    testsupport::ProcessResult result;
    double seconds;
  };
  // Measures the whole run, including the start of the process, which is why the upper bounds in
  // the tests are generous.
  Timed Run(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env) {
    const auto start = Clock::now();
    auto r = home_.Run(args, "", env);
    return {r, std::chrono::duration<double>(Clock::now() - start).count()};
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
};

std::unique_ptr<e2e::Emulator> IdleLimit::emu_;

TEST_F(IdleLimit, AServiceThatTakesTheRequestAndNeverAnswersEndsAfterTheLimit) {
  emu_->QueueFault({{"path", "/v1/"}, {"kind", "stall"}});
  const auto t = Run({"gateways"}, {{"SKYLOOM_OX_IDLE_TIMEOUT", "2"}});
  EXPECT_EQ(t.result.exit_status, 1) << Describe(t.result);
  EXPECT_THAT(t.result.out, HasSubstr("FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n"));
  // Just under the 2 s limit, to allow for timer rounding: an earlier end would mean that
  // something other than the limit stopped the command.
  EXPECT_GE(t.seconds, 1.9);
  EXPECT_LT(t.seconds, 5.0);
}

TEST_F(IdleLimit, ALongerLimitOrNoneLeavesTheOverallTimeOutInCharge) {
  struct Case {
    const char* idle;
    const char* overall;
  };
  // An idle limit of 30 s is longer than the overall 2 s, and 0 switches it off. Both must
  // therefore end after about 2 s.
  for (const Case c : {Case{"30", "2"}, Case{"0", "2"}}) {
    SCOPED_TRACE(std::string("idle ") + c.idle + ", overall " + c.overall);
    emu_->QueueFault({{"path", "/v1/"}, {"kind", "stall"}});
    const auto t = Run({"gateways"}, {{"SKYLOOM_OX_IDLE_TIMEOUT", c.idle}, {"SKYLOOM_HTTP_TIMEOUT", c.overall}});
    // Each round queues its own stall, so the one before must be gone.
    emu_->ClearFaults();
    EXPECT_EQ(t.result.exit_status, 1) << Describe(t.result);
    EXPECT_THAT(t.result.out, HasSubstr("Timed out trying to connect"));
    EXPECT_GE(t.seconds, 1.9);
    EXPECT_LT(t.seconds, 5.0);
  }
}

TEST_F(IdleLimit, AnAnswerThatKeepsComingIsNotCutByTheLimit) {
  // A delay shorter than the limit, then the whole answer.
  emu_->QueueFault({{"path", "/v1/"}, {"kind", "delay"}, {"delay_ms", 1200}});
  const auto t = Run({"gateways"}, {{"SKYLOOM_OX_IDLE_TIMEOUT", "2"}});
  EXPECT_EQ(t.result.exit_status, 0) << Describe(t.result);
}

TEST_F(IdleLimit, TheTokenServiceHasTheSameLimit) {
  // Expired tokens force a renewal before the command's own request, so the stall meets the token
  // service. The failure is then reported as one of authentication, not as a service time-out.
  emu_->ExpireTokens();
  emu_->QueueFault({{"path", "/identity/token"}, {"kind", "stall"}});
  const auto t = Run({"locations"}, {{"SKYLOOM_OX_IDLE_TIMEOUT", "2"}});
  EXPECT_EQ(t.result.exit_status, 1) << Describe(t.result);
  EXPECT_THAT(t.result.out, HasSubstr("Authentication failed. Unable to refresh auth token: "));
  EXPECT_GE(t.seconds, 1.9);
  EXPECT_LT(t.seconds, 5.0);
}

TEST_F(IdleLimit, AValueThatIsNoWholeNumberOfSecondsIsIgnoredAndTheTraceSaysSo) {
  // No number, a fraction, a negative number and a leading space. Each is set aside for the
  // default of 60 s, and the command still succeeds.
  for (const char* value : {"abc", "2.5", "-1", " 3"}) {
    SCOPED_TRACE(value);
    // The notice about the ignored value belongs to the trace, so tracing is switched on to see
    // it.
    const auto t = Run({"locations"}, {{"SKYLOOM_OX_IDLE_TIMEOUT", value}, {"SKYLOOM_TRACE", "true"}});
    EXPECT_EQ(t.result.exit_status, 0) << Describe(t.result);
    EXPECT_THAT(t.result.err, HasSubstr(std::string("SKYLOOM_OX_IDLE_TIMEOUT=\"") + value +
                                        "\" ignored: a whole number of seconds is expected (0: no limit); the "
                                        "limit is 60 s."));
  }
}

// --- A wrong endpoint ---------------------------------------------------------

class WrongEndpoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(); }
  static void TearDownTestSuite() { emu_.reset(); }
  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
};

std::unique_ptr<e2e::Emulator> WrongEndpoint::emu_;

TEST_F(WrongEndpoint, AnAnswerThatIsNotJSONSaysWhatCameBackWithoutQuotingIt) {
  struct Case {
    nlohmann::json fault;
    std::vector<std::string> args;
    // The end of the message, which names the status and the content type that came back.
    std::string says;
  };
  // Two of the answers have status 200, so a success status alone must not make a page pass for an
  // answer.
  const Case cases[] = {
      {{{"path", "/v1/ostrel_gateways"}, {"status", 404}, {"body", "html"}}, {"gateways"},
       " (the service answered 404 with text/html)\n"},
      {{{"path", "/v1/ostrel_gateways/"}, {"status", 200}, {"body", "text"}, {"text", "Welcome to the proxy"}},
       {"gateway", "g1"},
       " (the service answered 200 with text/plain)\n"},
      {{{"path", "/v1/locations"}, {"status", 200}, {"body", "html"}}, {"locations"},
       " (the service answered 200 with text/html)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    emu_->QueueFault(c.fault);
    const auto r = home_.Run(c.args);
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << Describe(r);
    // What follows "invalid JSON: " is left open; only the ending is compared, just below.
    EXPECT_THAT(r.out, HasSubstr("FAILED\ninvalid JSON: "));
    EXPECT_THAT(r.out, HasSubstr(c.says));
    // Neither the HTML page nor the plain text of the second case may show up in the output.
    EXPECT_THAT(r.out, Not(HasSubstr("<html")));
    EXPECT_THAT(r.out, Not(HasSubstr("Welcome")));
  }
}

}  // namespace first_steps_e2e
