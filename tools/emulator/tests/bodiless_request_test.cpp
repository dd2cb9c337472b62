// Requests that declare no body (neither Content-Length nor Transfer-Encoding),
// as the curl program sends `curl -X POST URL` and libcurl sends a DELETE: for
// HTTP/1.1 their body is empty, and the control API takes it as {}.
#include <gtest/gtest.h>

#include "support/emulator.h"
#include "support/process.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;

class BodilessRequests : public ::testing::Test {
 protected:
  BodilessRequests() : token_(emutest::Bearer(emu_.Login("demo-key"))) {}

  // curl with the given arguments; returns the status code it printed last,
  // or -1 when curl failed (the answer's body goes to *body).
  int Curl(std::vector<std::string> args, std::string* body = nullptr) {
    std::vector<std::string> argv = {"curl", "-sS", "--max-time", "20", "-w", "\n%{http_code}"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testsupport::RunProcess(argv);
    if (r.exit_status != 0) {
      ADD_FAILURE() << "curl exited with " << r.exit_status << ": " << r.err;
      return -1;
    }
    const size_t nl = r.out.rfind('\n');
    if (body) *body = r.out.substr(0, nl);
    return std::stoi(r.out.substr(nl + 1));
  }

  e2e::Emulator emu_;
  std::string token_;
};

TEST_F(BodilessRequests, ControlOperationsTakeNoBodyAsAnEmptyObject) {
  struct Case {
    const char* method;
    const char* path;
    int want;
  };
  const Case cases[] = {
      {"POST", "/_emulator/reset", 200},
      {"POST", "/_emulator/config", 200},
      {"POST", "/_emulator/tokens/expire", 200},
      {"POST", "/_emulator/clock", 200},
      {"DELETE", "/_emulator/faults", 200},
      {"DELETE", "/_emulator/requests", 200},
  };
  for (const Case& c : cases) {
    std::string body;
    EXPECT_EQ(Curl({"-X", c.method, emu_.base_url() + c.path}, &body), c.want) << c.method << " " << c.path << ": "
                                                                                << body;
  }
  // {} changed no setting.
  std::string config;
  ASSERT_EQ(Curl({emu_.base_url() + "/_emulator/config"}, &config), 200);
  EXPECT_EQ(nlohmann::json::parse(config)["page_size"], 50) << config;
}

TEST_F(BodilessRequests, AnEmptyExpireBodyExpiresAccessTokensOnly) {
  const e2e::TokenPair tokens = emu_.Login("demo-key");
  ASSERT_EQ(Curl({"-X", "POST", emu_.base_url() + "/_emulator/tokens/expire"}), 200);
  EXPECT_EQ(Api(emu_, "Bearer " + tokens.access_token, "GET", "/v1/locations").status, 401);
  // The refresh token still works, as {"refresh": false} leaves it.
  std::string answer;
  EXPECT_EQ(Curl({"-u", "sk:sk", "-d", "grant_type=refresh_token&refresh_token=" + tokens.refresh_token +
                                           "&response_type=cloud_iam",
                  emu_.base_url() + "/identity/token"},
                 &answer),
            200)
      << answer;
}

TEST_F(BodilessRequests, AServiceDeleteWithoutBodyIsAnsweredAtOnce) {
  const auto created =
      Api(emu_, token_, "POST", "/v1/ostrel_gateways", R"({"name":"gw","location":"us-south"})");
  ASSERT_EQ(created.status, 201) << created.body;
  const std::string id = Json(created)["id"];
  EXPECT_EQ(Curl({"-X", "DELETE", "-H", "Authorization: " + token_,
                  emu_.base_url() + "/v1/ostrel_gateways/" + id + "?version=2020-03-31"}),
            204);
  EXPECT_EQ(Api(emu_, token_, "GET", "/v1/ostrel_gateways/" + id).status, 404);
  // A create without any body is refused at once, not left waiting for one.
  std::string refused;
  EXPECT_EQ(Curl({"-X", "POST", "-H", "Authorization: " + token_,
                  emu_.base_url() + "/v1/ostrel_gateways?version=2020-03-31"},
                 &refused),
            400)
      << refused;
}

TEST_F(BodilessRequests, ChunkedAndSizedBodiesAreStillRead) {
  std::string answer;
  ASSERT_EQ(Curl({"-X", "POST", "-H", "Content-Type: application/json", "-H", "Transfer-Encoding: chunked", "-d",
                  R"({"page_size": 7})", emu_.base_url() + "/_emulator/config"},
                 &answer),
            200)
      << answer;
  EXPECT_EQ(nlohmann::json::parse(answer)["page_size"], 7) << answer;
  ASSERT_EQ(Curl({"-X", "POST", "-H", "Content-Type: application/json", "-d", R"({"page_size": 9})",
                  emu_.base_url() + "/_emulator/config"},
                 &answer),
            200)
      << answer;
  EXPECT_EQ(nlohmann::json::parse(answer)["page_size"], 9) << answer;
}

}  // namespace
