// A write reaches the service at most once: the real ox-cli against a
// service that carries a write out and then closes the connection without a
// byte of answer, after a token renewal (the write sent a second time on the
// kept-alive connection) and after a read (the gateway looked up first).
// The user is told that the outcome is unknown, never that the service
// could not be reached.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/emulator.h"
#include "support/ox.h"

namespace write_once_e2e {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kGateway[] = "a0000000-0000-4000-8000-000000000001";
constexpr char kConnection[] = "c0000000-0000-4000-8000-000000000001";
constexpr char kUnknown[] =
    "The outcome is unknown: the connection closed after the request was sent and before any answer came, so the "
    "service may have carried it out. Check with the matching list or show command before trying again.\n";

class WriteOnce : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<e2e::Emulator>(std::vector<std::string>{"--deterministic"}); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    nlohmann::json seed;
    seed["gateways"] = {{{"account", "acct-demo"}, {"name", "gw"}, {"location", "us-south"}}};
    seed["connections"] = {{{"gateway_name", "gw"}, {"name", "conn"}, {"network_type", "classic"}}};
    emu_->Seed(seed);
    emu_->ClearRequests();
  }

  size_t RequestsOf(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const auto& r : emu_->Requests()) n += r.method == method && r.path == path ? 1 : 0;
    return n;
  }

  static std::unique_ptr<e2e::Emulator> emu_;
  e2e::OxHome home_;
};

std::unique_ptr<e2e::Emulator> WriteOnce::emu_;

TEST_F(WriteOnce, AWriteWhoseAnswerIsLostIsSentOnceAndReportedAsOfUnknownOutcome) {
  const std::string gateway_path = std::string("/v1/ostrel_gateways/") + kGateway;
  const std::string connection_path = gateway_path + "/connections/" + kConnection;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* method;
    std::string path;
    bool expired;  // the first try is refused with 401 and sent again after the renewal
  };
  const Case cases[] = {
      {"create after a renewal", {"gateway-create", "--name", "new", "--location", "us-south"}, "POST",
       "/v1/ostrel_gateways", true},
      {"update after a renewal", {"gateway-update", kGateway, "--name", "renamed"}, "PATCH", gateway_path, true},
      {"delete after a renewal", {"connection-delete", kGateway, kConnection, "-f"}, "DELETE", connection_path, true},
      {"create after reading the gateway",
       {"connection-create", kGateway, "--name", "second", "--network-type", "classic"}, "POST",
       gateway_path + "/connections", false},
      {"create after reading the gateway and a renewal",
       {"connection-create", kGateway, "--name", "second", "--network-type", "classic"}, "POST",
       gateway_path + "/connections", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.expired) emu_->ExpireTokens();
    // The try after the renewal (or the only one) is carried out and its
    // answer lost.
    emu_->QueueFault({{"kind", "lose"}, {"method", c.method}, {"path", c.path}, {"skip", c.expired ? 1 : 0}});

    const auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("FAILED\n" + std::string(kUnknown)));
    EXPECT_THAT(r.out, Not(HasSubstr("Couldn't connect")));
    EXPECT_THAT(r.out, Not(HasSubstr("TIP:")));
    EXPECT_THAT(r.out, Not(HasSubstr("already exists")));
    EXPECT_EQ(RequestsOf(c.method, c.path), c.expired ? 2u : 1u) << "exactly one try after the renewal";
    if (c.expired) {
      EXPECT_EQ(RequestsOf("POST", "/identity/token"), 1u);
    }
  }
}

TEST_F(WriteOnce, TheWriteWasCarriedOutAndTheMatchingShowFindsIt) {
  emu_->ExpireTokens();
  emu_->QueueFault({{"kind", "lose"}, {"method", "POST"}, {"path", "/v1/ostrel_gateways"}, {"skip", 1}});
  const auto create = home_.Run({"gateway-create", "--name", "made-once", "--location", "us-south"});
  ASSERT_EQ(create.exit_status, 1) << create.out << create.err;
  ASSERT_THAT(create.out, HasSubstr(kUnknown));

  // What the message tells the user to do: the gateway is there, once.
  const auto list = home_.Run({"gateways", "--output", "json"});
  ASSERT_EQ(list.exit_status, 0) << list.out << list.err;
  const auto gateways = nlohmann::json::parse(list.out);
  size_t made = 0;
  for (const auto& g : gateways) made += g.value("name", "") == "made-once" ? 1 : 0;
  EXPECT_EQ(made, 1u) << list.out;
}

TEST_F(WriteOnce, AReadWhoseAnswerIsLostIsStillSentAgain) {
  // Reads stay retried: nothing changes when they are sent twice.
  emu_->QueueFault({{"kind", "lose"}, {"method", "GET"}, {"path", "/v1/ostrel_gateways"}});
  const auto r = home_.Run({"gateways"});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("outcome is unknown")));
  EXPECT_EQ(RequestsOf("GET", "/v1/ostrel_gateways"), 2u);
}

}  // namespace write_once_e2e
