#include "sdk/authentication/refresh.h"

#include <gtest/gtest.h>

#include "base/json_reader.h"
#include "sdk/authentication/errors.h"
#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"
#include "unit/rest/fake_transport.h"

namespace {

namespace auth = sdk::authentication;
using ox_test::FakeTransport;

constexpr const char* kHostFile =
    R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T0","IAMRefreshToken":"R0","Zeta":{"kept":true},"Locale":"de_DE"})";

class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("IAM_ENDPOINT", std::nullopt);
    env_.Set("SKYLOOM_IAM_CLIENT_ID", std::nullopt);
    env_.Set("SKYLOOM_IAM_CLIENT_SECRET", std::nullopt);
    env_.Set("SKYLOOM_CONFIG_HOME", dir_.path().string());
    Write(kHostFile);
    options_.http = http_;
    options_.reread_waits = {std::chrono::milliseconds(0)};
  }
  void Write(const std::string& host) {
    ox_test::WriteFile(dir_ / "config.json", host);
    store_ = sdk::core_config::NewCoreConfigFromPersistor(
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / ".cf/config.json"),
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / "config.json"),
        [this](const base::ErrorPtr& err) { errors_.push_back(base::MessageOf(err)); });
  }
  base::json::Value OnDisk() { return base::json::Parse(ox_test::ReadFile(dir_ / "config.json")).value(); }

  ox_test::TempDir dir_;
  ox_test::ScopedEnv env_;
  std::shared_ptr<FakeTransport> http_ = std::make_shared<FakeTransport>();
  std::shared_ptr<sdk::core_config::ReadWriter> store_;
  auth::IAMRefreshOptions options_;
  std::vector<std::string> errors_;
};

TEST_F(RefreshTest, SavesBothTokensAndReturnsTheAuthorizationText) {
  http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer","expiration":1585648800})");
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(*token, "Bearer A1");
  EXPECT_EQ(http_->requests.at(0).url, "https://iam.host/identity/token");
  EXPECT_EQ(http_->requests.at(0).body, "grant_type=refresh_token&refresh_token=R0&response_type=cloud_iam");
  EXPECT_EQ(store_->IAMToken(), "Bearer A1");
  EXPECT_EQ(store_->IAMRefreshToken(), "R1");
  const auto disk = OnDisk();
  EXPECT_EQ(disk["IAMToken"], "Bearer A1");
  EXPECT_EQ(disk["IAMRefreshToken"], "R1");
  EXPECT_EQ(disk["Zeta"]["kept"], true) << "token saves keep every other key";
  EXPECT_EQ(disk["Locale"], "de_DE");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(RefreshTest, EndpointFromTheEnvironmentFirst) {
  http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer"})");
  env_.Set("IAM_ENDPOINT", "https://iam.env/");
  ASSERT_TRUE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_EQ(http_->requests.at(0).url, "https://iam.env//identity/token");

  Write(R"({"IAMToken":"Bearer T0","IAMRefreshToken":"R0"})");
  env_.Set("IAM_ENDPOINT", "");
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error()->Message(), "IAM endpoint is not set");
  EXPECT_EQ(http_->requests.size(), 1u);
}

TEST_F(RefreshTest, AnswersMissingTypeOrRefreshToken) {
  http_->Answer(200, R"({"access_token":"A1"})");
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(*token, " A1");
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], "");
}

TEST_F(RefreshTest, FailuresLeaveTheStoredTokens) {
  const char* answers[] = {
      R"({"errorCode":"ZORVNIM0500E","errorMessage":"down"})",  // 500: ServerError
      R"({"access_token":"A1","expiration":1.5})",              // 200 that does not decode
  };
  http_->Answer(500, answers[0]);
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_FALSE(token.ok());
  EXPECT_TRUE(base::Is<auth::ServerError>(token.error()));
  http_->answers.clear();
  http_->Answer(200, answers[1]);
  EXPECT_FALSE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_EQ(OnDisk()["IAMToken"], "Bearer T0");
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], "R0");
}

// Two processes renew with the same refresh token; the loser is refused
// and finds the winner's tokens in the host file.
TEST_F(RefreshTest, RefusedRefreshUsesTokensAnotherProcessJustSaved) {
  http_->Answer(400, R"({"errorCode":"ZORVNIM0407E","errorMessage":"Refresh token spent"})");
  ASSERT_EQ(store_->IAMToken(), "Bearer T0");  // this process has loaded the file
  ox_test::WriteFile(dir_ / "config.json",
                     R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T1","IAMRefreshToken":"R1"})");
  options_.reread = nullptr;  // the real file at SKYLOOM_CONFIG_HOME
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(*token, "Bearer T1");
  EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"),
            R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T1","IAMRefreshToken":"R1"})")
      << "nothing is written";
}

TEST_F(RefreshTest, RefusedRefreshWithoutRotationIsInvalidToken) {
  struct Case {
    const char* name;
    std::vector<std::optional<auth::StoredTokens>> rereads;
    int want_reads;
  };
  const Case cases[] = {
      {"file unchanged", {auth::StoredTokens{"Bearer T0", "R0"}}, 3},
      {"file unreadable", {std::nullopt}, 1},
      {"only the access token saved so far, then both",
       {auth::StoredTokens{"Bearer T1", "R0"}, auth::StoredTokens{"Bearer T1", "R1"}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http_->answers.clear();
    http_->Answer(400, R"({"errorCode":"ZORVNIM0407E","errorMessage":"Refresh token spent"})");
    int reads = 0;
    options_.reread_waits = {std::chrono::milliseconds(0), std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    options_.reread = [&]() {
      const auto& r = c.rereads[std::min<size_t>(reads, c.rereads.size() - 1)];
      ++reads;
      return r;
    };
    auto token = auth::RefreshIAMToken(*store_, options_);
    EXPECT_EQ(reads, c.want_reads);
    if (c.rereads.back() && c.rereads.back()->IAMRefreshToken != "R0") {
      ASSERT_TRUE(token.ok());
      EXPECT_EQ(*token, "Bearer T1");
    } else {
      ASSERT_FALSE(token.ok());
      EXPECT_TRUE(base::Is<auth::InvalidTokenError>(token.error()));
      EXPECT_EQ(token.error()->Message(), "Invalid token: Refresh token spent");
    }
  }
  // Another refusal than an invalid token never looks at the file.
  http_->answers.clear();
  http_->Answer(401, R"({"errorCode":"ZORVNIM0301E","errorMessage":"client"})");
  options_.reread = []() -> std::optional<auth::StoredTokens> {
    ADD_FAILURE() << "re-read";
    return std::nullopt;
  };
  EXPECT_FALSE(auth::RefreshIAMToken(*store_, options_).ok());
}

TEST(ReadStoredTokens, ReadsWithoutWriting) {
  ox_test::TempDir dir;
  ox_test::ScopedEnv env;
  env.Set("SKYLOOM_CONFIG_HOME", dir.path().string());
  EXPECT_FALSE(auth::ReadStoredTokens().has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "config.json")) << "a missing file is not created";
  ox_test::WriteFile(dir / "config.json", "not json");
  EXPECT_FALSE(auth::ReadStoredTokens().has_value());
  EXPECT_EQ(ox_test::ReadFile(dir / "config.json"), "not json");
  ox_test::WriteFile(dir / "config.json", R"({"iamtoken":"Bearer X","IAMRefreshToken":"RX"})");
  const auto tokens = auth::ReadStoredTokens();
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(tokens->IAMToken, "Bearer X");
  EXPECT_EQ(tokens->IAMRefreshToken, "RX");
}

TEST(RefreshUAAToken, CloudFoundrySide) {
  ox_test::TempDir dir;
  ox_test::WriteFile(dir / ".cf/config.json",
                     R"({"ConfigVersion":3,"Target":"https://api.cf","APIVersion":"2.0","AuthorizationEndpoint":"https://login.cf","RefreshToken":"U0","Extra":1})");
  auto store = sdk::core_config::NewCoreConfigFromPersistor(
      std::make_shared<sdk::configuration::DiskPersistor>(dir / ".cf/config.json"),
      std::make_shared<sdk::configuration::DiskPersistor>(dir / "config.json"), [](const base::ErrorPtr&) {});
  auto http = std::make_shared<FakeTransport>();
  http->Answer(200, R"({"access_token":"UA","refresh_token":"U1","token_type":"bearer"})");
  auto token = auth::RefreshUAAToken(store->CFConfig(), http);
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(*token, "bearer UA");
  EXPECT_EQ(http->requests.at(0).url, "https://login.cf/oauth/token");
  EXPECT_EQ(store->CFConfig().UAARefreshToken(), "U1");
  const auto disk = base::json::Parse(ox_test::ReadFile(dir / ".cf/config.json")).value();
  EXPECT_EQ(disk["AccessToken"], "bearer UA");
  EXPECT_EQ(disk["Extra"], 1);

  ox_test::TempDir empty;
  auto no_cf = sdk::core_config::NewCoreConfigFromPersistor(
      std::make_shared<sdk::configuration::DiskPersistor>(empty / ".cf/config.json"),
      std::make_shared<sdk::configuration::DiskPersistor>(empty / "config.json"), [](const base::ErrorPtr&) {});
  auto refused = auth::RefreshUAAToken(no_cf->CFConfig(), http);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error()->Message(), "CloudFoundry API endpoint is not set");
}

}  // namespace
