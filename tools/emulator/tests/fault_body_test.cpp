// The fault kinds that shape the answer's body: cut (the usual answer broken
// off part-way through its body) and large (a JSON body of a chosen size),
// and skip, which lets the first matching requests through.
#include <gtest/gtest.h>

#include <string>

#include "support/emulator.h"
#include "support/process.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;

// Every test gets a fresh emulator and a logged-in token, so no fault or gateway is carried over
// to the next one.
class FaultBodies : public ::testing::Test {
 protected:
  FaultBodies() : token_(emutest::Bearer(emu_.Login("demo-key"))) {}

  // curl's view of GET /v1/ostrel_gateways: exit status, the body, and
  // "status size" from --write-out after a line feed.
  testsupport::ProcessResult Curl() {
    return testsupport::RunProcess({"curl", "-sS", "-H", "Authorization: " + token_, "-w", "\n%{http_code} %{size_download}",
                            emu_.base_url() + "/v1/ostrel_gateways?version=2020-03-31"});
  }

  // Must stay declared before token_: members are initialised in this order, and the login that
  // fills token_ needs a running emulator.
  e2e::Emulator emu_;
  std::string token_;
};

TEST_F(FaultBodies, CutSendsTheHeadersAndPartOfTheBodyThenCloses) {
  // Three seeded gateways make the list long enough to be cut at a point that is clearly inside
  // it.
  emu_.Seed({{"gateways", {{{"account", "acct-demo"}, {"name", "gw"}, {"count", 3}}}}});
  const std::string whole = Api(emu_, token_, "GET", "/v1/ostrel_gateways").body;
  // Guards the table below: with more than 100 bytes, both the cut at 40 and the cut at half leave
  // a real remainder.
  ASSERT_GT(whole.size(), 100u);

  struct Case {
    nlohmann::json fault;
    size_t sent;
  };
  // sent is the number of body bytes that must arrive. Without bytes the cut falls at half the
  // body; a number beyond the body is lowered to its size minus one.
  const Case cases[] = {
      {{{"kind", "cut"}, {"bytes", 40}}, 40},
      {{{"kind", "cut"}}, whole.size() / 2},
      {{{"kind", "cut"}, {"bytes", 0}}, 0},
      {{{"kind", "cut"}, {"bytes", 1 << 20}}, whole.size() - 1},  // something is always missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.dump());
    emu_.QueueFault(c.fault);
    const auto r = Curl();
    EXPECT_EQ(r.exit_status, 18) << r.err;  // "transfer closed with N bytes remaining to read"
    EXPECT_NE(r.err.find("bytes remaining"), std::string::npos) << r.err;
    // The headers went out before the cut, so curl still reports status 200, along with the count
    // of bytes it did receive.
    EXPECT_EQ(r.out, whole.substr(0, c.sent) + "\n200 " + std::to_string(c.sent));
  }
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways").body, whole) << "the server goes on serving";
}

TEST_F(FaultBodies, LargeAnswersAJsonBodyOfExactlyTheSize) {
  emu_.QueueFault({{"kind", "large"}, {"size", 5'000'000}});
  const auto r = Curl();
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // The last line feed comes from --write-out, so everything before it is the body.
  const std::string body = r.out.substr(0, r.out.rfind('\n'));
  EXPECT_EQ(r.out.substr(body.size()), "\n200 5000000");
  ASSERT_EQ(body.size(), 5'000'000u);
  const auto doc = nlohmann::json::parse(body);
  // The frame {"padding":""} takes 14 bytes, so 5000000 - 14 letters fill the body to the exact
  // size.
  EXPECT_EQ(doc["padding"].get<std::string>(), std::string(5'000'000 - 14, 'a'));

  // 14 is the smallest size possible, the frame with nothing in it. It also shows that a large
  // fault can carry a status other than 200.
  emu_.QueueFault({{"kind", "large"}, {"size", 14}, {"status", 503}});
  const auto small = Api(emu_, token_, "GET", "/v1/ostrel_gateways");
  EXPECT_EQ(small.status, 503);
  EXPECT_EQ(small.body, R"({"padding":""})");
  EXPECT_EQ(small.Header("Content-Type"), "application/json");
}

TEST_F(FaultBodies, SkipLetsTheFirstMatchingRequestsThrough) {
  // The two skipped requests do not use up the fault: the third gateway request gets the 503, and
  // the fourth is normal again because a fault applies once by default.
  emu_.QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"skip", 2}});
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/locations").status, 200) << "not matching: not counted";
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways").status, 200);
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways").status, 200);
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways").status, 503);
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways").status, 200);
}

TEST_F(FaultBodies, SizesOutOfRangeAreRefused) {
  // A large fault needs a size, and 13 is one byte short of the empty frame. Negative numbers and
  // numbers given as strings are refused as well.
  const char* bodies[] = {R"({"kind":"large"})", R"({"kind":"large","size":13})",
                          R"({"kind":"large","size":2000000000})", R"({"kind":"cut","bytes":-1})",
                          R"({"kind":"cut","bytes":"10"})", R"({"skip":-1})"};
  for (const char* body : bodies) {
    const auto answer = emu_.Call("POST", "/_emulator/faults", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_TRUE(Json(answer).contains("error")) << body;
  }
}

}  // namespace
