// The real ox-cli against a service that is briefly unable to answer: reads
// that meet a 429, 502, 503, 504 or a dropped connection are sent again and
// the command prints what it prints when all goes well; writes and the token
// request never go out twice; when every attempt fails, the output is that
// of a single failure; a long Retry-After is not waited for; Ctrl-C during a
// wait ends the command at once.
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using e2e::kWho;

// Runs the real program against one shared emulator and checks what it prints, how it exits and
// which requests reach the service. Each test starts from SetUp: a reset emulator, a logged-in
// home, one stored gateway with one connection, and an empty request log. A test then queues
// faults, runs a command and compares its output and the list from Sent with what is expected.
// Faults and recorded requests outlive a run, so a test that loops over cases must clear both
// before the next case, or that case's counts are wrong.
class Retries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(std::vector<std::string>{"--deterministic"}); }
  // Destroys the emulator when the suite's last test is done, rather than leaving it to the
  // destruction of static objects at exit.
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    // The reset comes before the login and the seeding, which build the state the tests rely on.
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    nlohmann::json doc;
    // The innermost pairs make one JSON object and the braces around them an array, so each list
    // holds a single record.
    doc["gateways"] = {{{"account", "acct-demo"}, {"name", "edge"}, {"location", "us-south"}}};
    doc["connections"] = {{{"gateway_name", "edge"},
                           {"name", "c1"},
                           {"network_id", "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:v1"}}};
    // The records are sent without ids; the ids the tests put in commands and paths are read from
    // the stored records that come back.
    const auto stored = emu_->Seed(doc);
    gateway_ = stored.at("gateways").at(0).at("id").get<std::string>();
    connection_ = stored.at("connections").at(0).at("id").get<std::string>();
    // Must stay last: requests made while setting up would otherwise count in checks such as
    // Sent("/v1/").size() being 1.
    emu_->ClearRequests();
  }

  // The requests on the service's or the token service's paths, as
  // "METHOD path".
  std::vector<std::string> Sent(const std::string& prefix = "/") {
    std::vector<std::string> out;
    for (const auto& r : emu_->Requests()) {
      // rfind from position 0 can match only at the start, so this is a "begins with" test: "/v1/"
      // keeps "/v1/locations" and leaves out "/identity/token". The query is not part of the text,
      // so paths compare equal whatever parameters were sent.
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r.method + " " + r.path);
    }
    return out;
  }

  // The seconds a run of `args` takes when the service answers at once:
  // the start of the program (slower under Wine) and one request.
  double PlainRunSeconds(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const auto r = home_.Run(args);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a double.
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // The measuring run must not show up in the caller's count of requests.
    emu_->ClearRequests();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  // gtest builds a new fixture object for each test, so unlike the emulator the home is not shared
  // between tests.
  e2e::OxHome home_;
  std::string gateway_;
  std::string connection_;
};

std::unique_ptr<e2e::Emulator> Retries::emu_;

// The text with the emulator's trace numbers, which count every answer, left out.
std::string WithoutTraceIds(const std::string& text) {
  // Two runs that fail alike still differ in these numbers; "trace-17" and "trace-20" both become
  // "trace-N" and then compare equal.
  return std::regex_replace(text, std::regex("trace-[0-9]+"), "trace-N");
}

std::string RunText(const testsupport::ProcessResult& r) {
  return "exit " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) + "\n--- out\n" + r.out +
         "\n--- err\n" + r.err;
}

// Each case runs the command twice, first without a fault for the expected output and then with
// one failed read. Both output streams must match exactly, so a retry may not leave even a notice
// on stderr.
TEST_F(Retries, EachTransientFailureOfAReadOnceThenTheSameOutputAsWithoutIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string stdin_text;
    nlohmann::json fault;  // method GET and count 1 are added
    std::string read;      // the path read twice
  };
  const std::string gw = "/v1/ostrel_gateways/";
  const std::vector<Case> cases = {
      {"list, 503", {"gateways"}, "", {{"status", 503}}, "/v1/ostrel_gateways"},
      {"list as JSON, connection dropped", {"gateways", "--output", "json"}, "", {{"kind", "drop"}},
       "/v1/ostrel_gateways"},
      {"gateway, 429", {"gateway", gateway_}, "", {{"status", 429}}, gw + gateway_},
      {"connections, 502", {"connections", gateway_}, "", {{"status", 502}, {"body", "html"}},
       gw + gateway_ + "/connections"},
      {"connection, 504", {"connection", gateway_, connection_}, "", {{"status", 504}, {"body", "empty"}},
       gw + gateway_ + "/connections/" + connection_},
      {"locations, dropped", {"locations"}, "", {{"kind", "drop"}}, "/v1/locations"},
      {"location, 503 asking for no wait", {"location", "us-south"}, "", {{"status", 503}, {"retry_after", 0}},
       "/v1/locations/us-south"},
      {"gateway read before approving, 503",
       {"connection-approve", gateway_, connection_},
       "n\n",
       {{"status", 503}},
       gw + gateway_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both runs get the same input. The approving case answers "n" each time, so that the first
    // run does not approve the connection and leave the second a different state to print.
    const auto want = home_.Run(c.args, c.stdin_text);
    ASSERT_EQ(want.exit_status, 0) << RunText(want);
    emu_->ClearRequests();

    auto fault = c.fault;
    // Limits the fault to reads, so that no other method on the same path can use it up.
    fault["method"] = "GET";
    fault["path"] = c.read;
    emu_->QueueFault(fault);
    const auto r = home_.Run(c.args, c.stdin_text);
    EXPECT_EQ(r.exit_status, 0) << RunText(r);
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(r.err, want.err);
    const auto sent = Sent("/v1/");
    // Two is the failed read and its repeat. Just the one path is counted, as a command may make
    // other requests besides.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GET " + c.read), 2) << ::testing::PrintToString(sent);
    // A fault that was not used would otherwise hit the next case's run for the expected output.
    emu_->ClearFaults();
    emu_->ClearRequests();
  }
}

// The fault fails one GET, so the second succeeds and the command goes on to its POST. Comparing
// the whole list checks the order as well as the counts: two reads, then a single write.
TEST_F(Retries, CreatingAConnectionReadsTheGatewayAgainButPostsOnce) {
  emu_->QueueFault({{"method", "GET"}, {"path", "/v1/ostrel_gateways/" + gateway_}, {"status", 503}});
  const auto r = home_.Run({"connection-create", gateway_, "--name", "c2", "--network-type", "vpc", "--network-id",
                            "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:v2"});
  EXPECT_EQ(r.exit_status, 0) << RunText(r);
  EXPECT_THAT(r.out, HasSubstr("OK\n"));
  EXPECT_EQ(Sent("/v1/"), (std::vector<std::string>{"GET /v1/ostrel_gateways/" + gateway_,
                                                    "GET /v1/ostrel_gateways/" + gateway_,
                                                    "POST /v1/ostrel_gateways/" + gateway_ + "/connections"}));
}

// The cases share one gateway and one connection, so the later ones rely on the DELETE cases
// before them having been refused. A single 503 is queued for each: a program that sent the write
// again would get past it, and both the exit status and the count would show that.
TEST_F(Retries, WritesAnsweredWithA503AreSentOnceAndFailAsBefore) {
  struct Case {
    const char* method;
    std::vector<std::string> args;
    std::string path;
  };
  const std::string gw = "/v1/ostrel_gateways/" + gateway_;
  const Case cases[] = {
      {"POST", {"gateway-create", "--name", "g2", "--location", "us-south"}, "/v1/ostrel_gateways"},
      {"PATCH", {"gateway-update", gateway_, "--name", "g3"}, gw},
      {"DELETE", {"gateway-delete", gateway_, "-f"}, gw},
      {"PATCH", {"connection-update", gateway_, connection_, "--name", "c9"}, gw + "/connections/" + connection_},
      {"DELETE", {"connection-delete", gateway_, connection_, "-f"}, gw + "/connections/" + connection_},
      {"POST", {"connection-reject", gateway_, connection_}, gw + "/connections/" + connection_ + "/actions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    emu_->QueueFault({{"method", c.method}, {"path", c.path}, {"status", 503}});
    const auto r = home_.Run(c.args);
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << RunText(r);
    EXPECT_THAT(r.out, HasSubstr("FAILED\nError code: service_unavailable\n")) << RunText(r);
    const auto sent = Sent("/v1/");
    // Counts the write alone, so a read the command makes beforehand does not matter.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(c.method) + " " + c.path), 1)
        << ::testing::PrintToString(sent);
    emu_->ClearRequests();
  }
}

TEST_F(Retries, TheTokenRequestIsNeverSentTwice) {
  // With its token expired the command must ask for a new one before it can read the gateway. One
  // 503 is queued, so a second token request would be answered normally and the command would not
  // end with the refresh message.
  emu_->ExpireTokens();
  emu_->QueueFault({{"path", "/identity/"}, {"status", 503}});
  const auto r = home_.Run({"gateway", gateway_});
  EXPECT_EQ(r.exit_status, 1) << RunText(r);
  EXPECT_THAT(r.out, HasSubstr("Unable to refresh auth token"));
  EXPECT_EQ(Sent("/identity/"), std::vector<std::string>{"POST /identity/token"});
}

TEST_F(Retries, WhenEveryAttemptFailsTheOutputIsThatOfASingleFailure) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    nlohmann::json fault;  // applies to every request until cleared
    std::string read;
  };
  const Case cases[] = {
      {"list, 503", {"gateways"}, {{"status", 503}}, "/v1/ostrel_gateways"},
      {"gateway, dropped", {"gateway", gateway_}, {{"kind", "drop"}}, "/v1/ostrel_gateways/" + gateway_},
      {"locations, 429 with a short Retry-After", {"locations"}, {{"status", 429}, {"retry_after", 1}},
       "/v1/locations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fault = c.fault;
    fault["path"] = c.read;
    // A count of 0 keeps the fault in force until ClearFaults, so it meets the run with one
    // attempt and the run with three alike.
    fault["count"] = 0;
    // With one attempt: the program as it answers a single failure.
    emu_->QueueFault(fault);
    const auto once = home_.Run(c.args, "", {{"SKYLOOM_OX_MAX_ATTEMPTS", "1"}});
    // Makes sure that the output compared against really comes from a single attempt.
    EXPECT_EQ(Sent("/v1/").size(), 1u);
    emu_->ClearRequests();

    const auto r = home_.Run(c.args);
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << RunText(r);
    EXPECT_THAT(r.out, HasSubstr("FAILED\n"));
    EXPECT_EQ(r.exit_status, once.exit_status);
    // The two runs met different answers of the emulator, so the trace numbers in their error
    // texts differ and are masked first.
    EXPECT_EQ(WithoutTraceIds(r.out), WithoutTraceIds(once.out));
    EXPECT_EQ(r.err, once.err);
    // Exactly three equal reads: the number of attempts when SKYLOOM_OX_MAX_ATTEMPTS is not set.
    EXPECT_EQ(Sent("/v1/"), std::vector<std::string>(3, "GET " + c.read));
    emu_->ClearRequests();
  }
}

TEST_F(Retries, ALongRetryAfterIsNotWaitedForAndTheAnswerHandledAsBefore) {
  // The last date is beyond what the system clock counts in nanoseconds.
  const nlohmann::json too_long[] = {11, "Fri, 01 Jan 2100 00:00:00 GMT", "Fri, 31 Dec 9999 23:59:59 GMT"};
  // Covers both forms of the header, seconds and a date. 11 s is just above the 10 s that the
  // Ctrl-C test below finds being waited for. A signed 64-bit count of nanoseconds from 1970 ends
  // in the year 2262, so the date in 2100 still fits and the one in 9999 does not.
  for (const nlohmann::json& retry_after : too_long) {
    SCOPED_TRACE(retry_after.dump());
    emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"retry_after", retry_after}, {"count", 0}});
    const auto start = std::chrono::steady_clock::now();
    const auto r = home_.Run({"gateways"});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << RunText(r);
    EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
    EXPECT_THAT(r.out, HasSubstr("FAILED\nError code: service_unavailable\n"));
    EXPECT_EQ(Sent("/v1/").size(), 1u);
    // Less than half of the shortest wait asked for, 11 s, yet with room for a slow start of the
    // program.
    EXPECT_LT(seconds, 5.0);
    emu_->ClearRequests();
  }
}

// The HTTP time-out bounds a read together with its retries and waits:
// many attempts and a Retry-After that fits in it still end within it, with
// the last answer shown as a single failure; a Retry-After longer than what
// is left is not waited for.
TEST_F(Retries, TheTimeOutBoundsAReadWithAllItsAttempts) {
  struct Case {
    const char* what;
    std::string timeout;  // SKYLOOM_HTTP_TIMEOUT
    int retry_after;
    // A range and not one number, as the time each request takes decides whether the last attempt
    // still fits before the time-out.
    size_t least_sent, most_sent;
  };
  const Case cases[] = {
      // Attempts at 0, 1 and 2 s; a fourth would start as the time-out runs out.
      {"3 s, Retry-After 1 s", "3", 1, 2, 3},
      {"2 s, Retry-After 1 s", "2", 1, 1, 2},
      // Without the time-out's bound, ten attempts ten seconds apart.
      {"5 s, Retry-After 10 s", "5", 10, 1, 1},
  };
  // Measured here and not assumed, so that the limit below follows the speed of the machine: with
  // a plain run of 0.2 s, the case of 3 s may take up to 3.7 s.
  const double plain = PlainRunSeconds({"gateways"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto trace = home_.dir() / "trace.log";
    // A log left by the previous case could satisfy the checks of this one.
    std::filesystem::remove(trace);
    emu_->QueueFault(
        {{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"retry_after", c.retry_after}, {"count", 0}});
    const auto start = std::chrono::steady_clock::now();
    // Ten attempts are allowed so that the time-out ends the read and not the count; with the
    // usual three, the case of 3 s could stop after its third attempt for the wrong reason.
    const auto r = home_.Run({"gateways"}, "",
                             {{"SKYLOOM_HTTP_TIMEOUT", c.timeout},
                              {"SKYLOOM_OX_MAX_ATTEMPTS", "10"},
                              {"SKYLOOM_TRACE", trace.string()}});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << RunText(r);
    EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
    EXPECT_THAT(r.out, HasSubstr("FAILED\nError code: service_unavailable\n")) << RunText(r);
    EXPECT_LT(seconds, std::stod(c.timeout) + plain + 0.5) << RunText(r);
    const auto sent = Sent("/v1/").size();
    EXPECT_GE(sent, c.least_sent);
    EXPECT_LE(sent, c.most_sent);
    const std::string log = e2e::ReadText(trace.string());
    const std::string what = "GET " + emu_->base_url() + "/v1/ostrel_gateways?limit=0&version=2020-03-31";
    // True for the case of 5 s alone, where 10 s of waiting cannot fit and the first answer is
    // final. The texts below append "000" to the setting to get milliseconds, "3" giving "3000
    // ms", so a case's time-out must be a whole number of seconds.
    if (c.retry_after > std::stoi(c.timeout)) {
      EXPECT_THAT(log, HasSubstr("Giving up on " + what + " after 1 attempts: the service answered 503, and the "
                                 "time-out of " + c.timeout + "000 ms would run out before another attempt."))
          << log;
    } else {
      // The fixed 1000 ms holds because the cases that come here ask for a Retry-After of 1 s.
      EXPECT_THAT(log, HasSubstr("Attempt 1 of 10 of " + what + " failed: the service answered 503. Sending it "
                                 "again in 1000 ms as the service asks."))
          << log;
      // Matches just the end of the message, as the number of attempts before it may vary from run
      // to run.
      EXPECT_THAT(log, HasSubstr("and the time-out of " + c.timeout + "000 ms would run out before another "
                                 "attempt."))
          << log;
    }
    emu_->ClearRequests();
  }
}

// A retry gets only what is left of the time-out as its own: an answer that
// is late then ends the read when the time-out runs out, with the time-out's
// message.
TEST_F(Retries, TheLastAttemptEndsWhenTheTimeOutRunsOut) {
  const double plain = PlainRunSeconds({"gateways"});
  // The faults are used in the order queued: the first read gets the 503, and the repeat, sent
  // about 1 s later, meets an answer held back for 6 s. About 2 s of the 3 s are then left for it.
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"retry_after", 1}});
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"kind", "delay"}, {"delay_ms", 6000}});
  const auto start = std::chrono::steady_clock::now();
  const auto r = home_.Run({"gateways"}, "", {{"SKYLOOM_HTTP_TIMEOUT", "3"}, {"SKYLOOM_OX_MAX_ATTEMPTS", "10"}});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 1) << RunText(r);
  // The message is that of the time-out, not of the 503 before it: the last attempt decides what
  // is shown.
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho +
                       "FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n\n");
  EXPECT_EQ(r.err, "FAILED\nFailed to list gateways.\n\n");
  EXPECT_GE(seconds, 2.9);
  // A retry given a fresh 3 s would end near 4 s, beyond this limit as long as a plain run takes
  // less than half a second.
  EXPECT_LT(seconds, 3.0 + plain + 0.5) << "the second attempt has only what is left of the 3 s, not 3 s";
  EXPECT_EQ(Sent("/v1/").size(), 2u);
}

TEST_F(Retries, ASecondPageFailingOnceListsEveryRecordOnce) {
  nlohmann::json doc;
  // The count of 6 yields gw-1 to gw-6. With "edge" from SetUp that makes seven gateways, which
  // pages of three split into 3, 3 and 1.
  doc["gateways"] = {{{"account", "acct-demo"}, {"name", "gw"}, {"count", 6}, {"location", "us-south"}}};
  emu_->Seed(doc);
  emu_->SetPageSize(3);
  const auto want = home_.Run({"gateways", "--output", "json"});
  ASSERT_EQ(want.exit_status, 0) << RunText(want);
  emu_->ClearRequests();

  // Skipping one request lets the first page through and fails the second.
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 502}, {"skip", 1}});
  const auto r = home_.Run({"gateways", "--output", "json"});
  EXPECT_EQ(r.exit_status, 0) << RunText(r);
  EXPECT_EQ(r.out, want.out);
  const auto listed = nlohmann::json::parse(r.out);
  // A multiset keeps duplicates, so a page added twice by the retry would show up here.
  std::multiset<std::string> names;
  for (const auto& g : listed) names.insert(g.at("name").get<std::string>());
  EXPECT_EQ(names, (std::multiset<std::string>{"edge", "gw-1", "gw-2", "gw-3", "gw-4", "gw-5", "gw-6"}));
  // Three pages, the second one twice.
  const auto requests = emu_->Requests();
  // An ASSERT, as the lines below index up to requests[3]. In order: page one, page two failing,
  // page two again, page three.
  ASSERT_EQ(requests.size(), 4u);
  // The repeat must ask for the same page; starting over or moving on would change the query.
  EXPECT_EQ(requests[1].query, requests[2].query);
  EXPECT_THAT(requests[1].query, HasSubstr("start="));
  EXPECT_NE(requests[3].query, requests[2].query);
}

TEST_F(Retries, AttemptsSettingAndTraceOfEveryAttemptAndWait) {
  struct Case {
    std::optional<std::string> setting;
    size_t sent;
    bool ignored;
  };
  // "0" and "11" lie just outside the accepted range of 1 to 10. Like "abc" they fall back to
  // three attempts, and the trace says so.
  const Case cases[] = {
      {std::nullopt, 3, false}, {"1", 1, false}, {"5", 5, false}, {"abc", 3, true}, {"11", 3, true}, {"0", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    const auto trace = home_.dir() / "trace.log";
    std::filesystem::remove(trace);
    emu_->QueueFault({{"path", "/v1/locations"}, {"status", 503}, {"count", 0}});
    const auto start = std::chrono::steady_clock::now();
    const auto r =
        home_.Run({"locations"}, "", {{"SKYLOOM_OX_MAX_ATTEMPTS", c.setting}, {"SKYLOOM_TRACE", trace.string()}});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << RunText(r);
    EXPECT_EQ(Sent("/v1/").size(), c.sent);
    // The 3 s are for the waits and the other 2 s for the program's start and its requests.
    EXPECT_LT(seconds, 3.0 + 2.0) << "the waits of one request stay under about 3 s";
    const std::string log = e2e::ReadText(trace.string());
    EXPECT_EQ(e2e::CountOf(log, "REQUEST:"), c.sent) << log;
    EXPECT_EQ(e2e::CountOf(log, "RESPONSE:"), c.sent) << log;
    // Stops before the last attempt, which no further sending follows: with three attempts the log
    // has "Attempt 1 of 3" and "Attempt 2 of 3". The text ends where the length of the wait
    // begins, which is not checked here.
    for (size_t attempt = 1; attempt < c.sent; ++attempt) {
      EXPECT_THAT(log, HasSubstr("Attempt " + std::to_string(attempt) + " of " + std::to_string(c.sent) +
                                 " of GET " + emu_->base_url() + "/v1/locations?version=2020-03-31 failed: the "
                                 "service answered 503. Sending it again in "));
    }
    if (c.sent > 1) {
      EXPECT_THAT(log, HasSubstr("Giving up on GET " + emu_->base_url() + "/v1/locations?version=2020-03-31 after " +
                                 std::to_string(c.sent) + " attempts"));
    }
    if (c.ignored) {
      EXPECT_THAT(log, HasSubstr("SKYLOOM_OX_MAX_ATTEMPTS=\"" + *c.setting +
                                 "\" ignored: a whole number from 1 to 10 is expected; 3 attempts are made."));
    } else {
      // An accepted or unset value leaves no mention of the setting in the trace.
      EXPECT_THAT(log, Not(HasSubstr("SKYLOOM_OX_MAX_ATTEMPTS")));
    }
    emu_->ClearRequests();
  }
}

TEST_F(Retries, CtrlCDuringAWaitEndsTheCommandAtOnce) {
  // The host file and the folder's file names are recorded before the run, so that an interrupted
  // command can be shown to have changed neither.
  const std::string before = e2e::ReadText(home_.ConfigFile().string());
  std::set<std::string> files_before;
  for (const auto& f : std::filesystem::directory_iterator(home_.dir())) files_before.insert(f.path().string());
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"retry_after", 10}, {"count", 0}});
  testsupport::ProcessOptions options;
  for (const auto& [k, v] : home_.env()) options.env.emplace(k, v);
  // Bounds a run that does not react to the signal, while leaving time for the ten-second wait to
  // begin.
  options.timeout = std::chrono::seconds(20);
  // The zero time point stands for "no request seen yet".
  std::chrono::steady_clock::time_point answered{};
  // Meant to be asked again and again while the program runs: the call that first sees the request
  // notes the time and returns false, and a call more than 500 ms later returns true. It captures
  // by reference, so `answered` must live until RunProcess returns.
  options.send_signal_when = [&] {
    // Half a second into the ten-second wait that follows the first 503.
    if (answered == std::chrono::steady_clock::time_point{}) {
      if (!Sent("/v1/ostrel_gateways").empty()) answered = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - answered > std::chrono::milliseconds(500);
  };
  const auto r = testsupport::RunProcess({e2e::CliProgram(), "gateways"}, options);
  emu_->ClearFaults();
  // An ASSERT, since the next line dereferences signal_to_exit, which is empty when no signal was
  // sent before the end.
  ASSERT_TRUE(r.signal_to_exit) << "ended before Ctrl-C\n" << RunText(r);
  EXPECT_LT(r.signal_to_exit->count(), 1.0) << RunText(r);
  EXPECT_LT(r.wall.count(), 5.0) << "the wait was not sat out";
  // Killed by SIGINT, as Ctrl-C ends it anywhere else: the shell shows status 130.
  EXPECT_EQ(r.signal, SIGINT) << RunText(r);
  // Nothing follows the opening line: an interrupted wait is not reported as a failure.
  EXPECT_EQ(r.out, std::string("Listing gateways ") + kWho);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Sent("/v1/").size(), 1u);
  EXPECT_EQ(e2e::ReadText(home_.ConfigFile().string()), before) << "the host file is untouched";
  std::set<std::string> files_after;
  // Compares names alone, which is enough to find a temporary file left behind; the host file's
  // content is compared above.
  for (const auto& f : std::filesystem::directory_iterator(home_.dir())) files_after.insert(f.path().string());
  EXPECT_EQ(files_after, files_before) << "no file left behind";
}

}  // namespace
