// Faults queued through the control API: each kind (status with each body,
// delay, drop, lose, stall), how faults match requests and how often they apply.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/emulator.h"
#include "support/process.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Gives each test its own emulator with an empty fault queue and a valid token, so an answer other
// than the normal one comes from the fault that the test queued.
class Faults : public ::testing::Test {
 protected:
  Faults() : token_(emutest::Bearer(emu_.Login("demo-key"))) {}

  // The standard probe: a GET that answers 200 whenever no fault applies to it.
  e2e::HttpAnswer List() { return Api(emu_, token_, "GET", "/v1/ostrel_gateways"); }

  // Comes before token_ because the login in the constructor's initialiser needs the emulator to
  // be running.
  e2e::Emulator emu_;
  std::string token_;
};

TEST_F(Faults, StatusFaultsAnswerWithTheChosenBody) {
  // Content type and body are given as prefixes, since the full values hold parts that the table
  // does not fix, such as the trace id. The last row sends its text unchanged under a JSON content
  // type, which lets a test produce broken JSON with status 200.
  const struct {
    nlohmann::json fault;
    int status;
    std::string content_type;  // prefix
    std::string body_start;
  } cases[] = {
      {{{"status", 503}}, 503, "application/json", R"({"errors":[{"code":"service_unavailable")"},
      {{{"status", 404}, {"code", "not_found"}, {"message", "Gateway not found"}}, 404, "application/json",
       R"({"errors":[{"code":"not_found","message":"Gateway not found")"},
      {{{"status", 500}, {"body", "empty"}}, 500, "", ""},
      {{{"status", 502}, {"body", "text"}, {"text", "upstream timed out"}}, 502, "text/plain", "upstream timed out"},
      {{{"status", 429}, {"body", "text"}}, 429, "text/plain", "upstream connect error"},
      {{{"status", 502}, {"body", "html"}}, 502, "text/html", "<html>"},
      {{{"status", 200}, {"body", "json"}, {"text", "{\"ostrel_gateways\":"}}, 200, "application/json",
       "{\"ostrel_gateways\":"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.dump());
    emu_.QueueFault(c.fault);
    const auto answer = List();
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Header("Content-Type").rfind(c.content_type, 0), 0u) << answer.Header("Content-Type");
    // An empty prefix would match any body, so the empty body is compared in full.
    if (c.body_start.empty()) {
      EXPECT_EQ(answer.body, "");
    } else {
      EXPECT_EQ(answer.body.rfind(c.body_start, 0), 0u) << answer.body;
    }
    // The row with status 200 is left out because its body is cut-off JSON and has no trace to
    // read.
    if (c.content_type == "application/json" && c.status != 200) {
      EXPECT_FALSE(Json(answer)["trace"].get<std::string>().empty());
    }
    EXPECT_EQ(List().status, 200) << "a fault applies once by default";
  }
}

TEST_F(Faults, TokenPathFaultsSpeakTheTokenServiceShape) {
  // The login must come before the fault is queued, or it would be the request that uses the fault
  // up.
  const auto login = emu_.Login("demo-key");
  emu_.QueueFault({{"path", "/identity/token"}, {"status", 400}, {"code", "ZORVNIM0407E"}});
  // The refresh token is fresh and the form is complete, so the 400 can only come from the fault.
  const auto answer = emu_.Call("POST", "/identity/token", "grant_type=refresh_token&refresh_token=" +
                                                                login.refresh_token + "&response_type=cloud_iam",
                                {{"Authorization", "Basic c2s6c2s="},
                                 {"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(answer.status, 400);
  // The token service puts its code in a top-level errorCode, unlike the errors array of the other
  // paths.
  EXPECT_EQ(Json(answer)["errorCode"], "ZORVNIM0407E");
}

TEST_F(Faults, DelayWaitsThenAnswersAsUsual) {
  emu_.QueueFault({{"kind", "delay"}, {"delay_ms", 300}});
  const auto start = Clock::now();
  const auto answer = List();
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count(), 300);
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(Json(answer).contains("ostrel_gateways"));
}

TEST_F(Faults, DelayAlsoPrecedesAStatusAnswer) {
  // With no kind given this is a status fault, and delay_ms is accepted there too.
  emu_.QueueFault({{"status", 500}, {"delay_ms", 200}});
  const auto start = Clock::now();
  EXPECT_EQ(List().status, 500);
  EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count(), 200);
}

TEST_F(Faults, DropClosesTheConnectionWithoutAnAnswer) {
  emu_.QueueFault({{"kind", "drop"}});
  const auto answer = List();
  // The test client reports status 0 with an error text when the connection ends without an
  // answer.
  EXPECT_EQ(answer.status, 0);
  EXPECT_FALSE(answer.error.empty());

  // As curl sees it: an empty reply.
  emu_.QueueFault({{"kind", "drop"}});
  const auto r = testsupport::RunProcess({"curl", "-sS", "-H", "Authorization: " + token_,
                                  emu_.base_url() + "/v1/ostrel_gateways?version=2020-03-31"});
  // 52 is curl's exit code for a server that closed without sending anything.
  EXPECT_EQ(r.exit_status, 52) << r.err;
  EXPECT_NE(r.err.find("Empty reply from server"), std::string::npos) << r.err;
  EXPECT_EQ(List().status, 200) << "the server goes on serving";
}

// Unlike drop, a lost request is carried out before the connection closes. This is the case in
// which a client cannot tell whether its write took effect.
TEST_F(Faults, LoseCarriesTheWriteOutAndClosesWithoutAnAnswer) {
  emu_.QueueFault({{"kind", "lose"}, {"method", "POST"}, {"path", "/v1/ostrel_gateways"}});
  const auto lost = Api(emu_, token_, "POST", "/v1/ostrel_gateways", R"({"name":"gw","location":"us-south"})");
  EXPECT_EQ(lost.status, 0);
  EXPECT_FALSE(lost.error.empty());
  // The gateway exists all the same: a second create of the name is refused.
  const auto again = Api(emu_, token_, "POST", "/v1/ostrel_gateways", R"({"name":"gw","location":"us-south"})");
  EXPECT_EQ(again.status, 409) << again.body;
  // Exactly one gateway shows that the lost create was stored and the refused one added nothing.
  EXPECT_EQ(emu_.State()["gateways"].size(), 1u);
}

TEST_F(Faults, StallHoldsTheRequestUntilReleased) {
  emu_.QueueFault({{"kind", "stall"}, {"method", "GET"}, {"path", "/v1/ostrel_gateways"}});
  // The client gives up first; nothing came back in the meantime.
  const auto start = Clock::now();
  // The short client timeout ends the call; the server itself would go on holding the request.
  const auto timed_out = emu_.Call("GET", "/v1/ostrel_gateways?version=2020-03-31", "", {{"Authorization", token_}},
                                   milliseconds(400));
  EXPECT_EQ(timed_out.status, 0);
  EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count(), 400);
  // The stall fault applied once and is used up, so this GET is not held itself.
  EXPECT_EQ(List().status, 200) << "other requests are served while one is stalled";

  // A stalled request is released (its connection closed) by clearing the faults.
  emu_.QueueFault({{"kind", "stall"}, {"count", 0}});
  // The call blocks until it is released, so it runs on another thread while this one clears the
  // faults.
  auto pending = std::async(std::launch::async, [&] {
    return emu_.Call("GET", "/v1/locations?version=2020-03-31", "", {{"Authorization", token_}}, milliseconds(20000));
  });
  // Waits up to 2 seconds (200 times 10 ms) for the pending request to be recorded. It is the
  // fourth, after the fixture's login, the GET that timed out and List. Clearing the faults before
  // it arrives would let it be answered normally.
  for (int i = 0; i < 200 && emu_.Requests().size() < 4; ++i) std::this_thread::sleep_for(milliseconds(10));
  const auto release = Clock::now();
  emu_.ClearFaults();
  EXPECT_EQ(pending.get().status, 0);
  // Far below the 20 seconds the client would wait, so the status 0 comes from the release and not
  // from a timeout.
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - release).count(), 2000);
}

TEST_F(Faults, FaultsMatchByMethodAndPathPrefixAndCount) {
  // The path is a prefix and the method must match as well; the two GETs that follow leave the
  // count of 2 untouched.
  emu_.QueueFault({{"method", "POST"}, {"path", "/v1/ostrel_gateways"}, {"status", 500}, {"count", 2}});
  EXPECT_EQ(List().status, 200) << "GET does not match a POST fault";
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/locations").status, 200);
  const std::string body = R"({"name":"g","location":"us-south"})";
  EXPECT_EQ(Api(emu_, token_, "POST", "/v1/ostrel_gateways", body).status, 500);
  EXPECT_EQ(Api(emu_, token_, "POST", "/v1/ostrel_gateways", body).status, 500);
  // The name is the same in all three creates, so a 201 here also shows that the two failed ones
  // stored nothing; otherwise it would be a 409.
  EXPECT_EQ(Api(emu_, token_, "POST", "/v1/ostrel_gateways", body).status, 201);

  // A count of 0 means no limit: the fault applies until the faults are cleared.
  emu_.QueueFault({{"path", "/v1/locations"}, {"status", 503}, {"count", 0}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Api(emu_, token_, "GET", "/v1/locations").status, 503);
  emu_.ClearFaults();
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/locations").status, 200);

  // Faults never touch the control API.
  emu_.QueueFault({{"path", "/"}, {"status", 500}});
  EXPECT_EQ(emu_.Call("GET", "/_emulator/faults").status, 200);
  // The fault is still there after the control call, which shows that the call neither met it nor
  // used it up.
  EXPECT_EQ(List().status, 500);
}

// A number is sent as its decimal text and a string exactly as given, even one such as "soon" that
// is no valid Retry-After, so a client's handling of bad values can be tested.
TEST_F(Faults, StatusFaultCarriesRetryAfterAsGivenThenTheRealAnswerFollows) {
  const struct {
    nlohmann::json value;
    std::string sent;
  } cases[] = {
      {2, "2"},
      {"Wed, 21 Oct 2015 07:28:00 GMT", "Wed, 21 Oct 2015 07:28:00 GMT"},
      {"soon", "soon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    emu_.QueueFault({{"status", 503}, {"retry_after", c.value}, {"count", 2}});
    for (int i = 0; i < 2; ++i) {
      const auto answer = List();
      EXPECT_EQ(answer.status, 503);
      EXPECT_EQ(answer.Header("Retry-After"), c.sent);
    }
    const auto after = List();
    EXPECT_EQ(after.status, 200) << "fail twice, then answer";
    // The test client gives an empty string for a header that is absent.
    EXPECT_EQ(after.Header("Retry-After"), "");
  }
  // Without the member, no such header.
  emu_.QueueFault({{"status", 429}});
  EXPECT_EQ(List().Header("Retry-After"), "");
}

TEST_F(Faults, MalformedFaultsAreRefused) {
  // The rows cover unknown names, wrong types, numbers out of range and members that do not fit
  // together. A delay needs its delay_ms; a line break in retry_after would start a new header; a
  // drop sends no answer that could carry one.
  const char* bodies[] = {
      R"({"kind":"explode"})", R"({"body":"xml"})",        R"({"status":42})",
      R"({"kind":"delay"})",   R"({"status":"500"})",      R"({"count":-1})",
      R"([1,2])",              R"({"delay_ms":-5})",
      R"({"retry_after":"1\r\nX-Injected: 1"})", R"({"kind":"drop","retry_after":1})",
      R"({"retry_after":-1})",
  };
  for (const char* body : bodies) {
    const auto answer = emu_.Call("POST", "/_emulator/faults", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_TRUE(Json(answer).contains("error")) << body;
  }
  // A refused fault must leave nothing behind in the queue.
  EXPECT_TRUE(Json(emu_.Call("GET", "/_emulator/faults"))["faults"].empty());
}

}  // namespace
