/*
 * Tests the renewal of login tokens against a fake token service and real files in a temporary
 * directory. A test writes a host file, queues an answer, calls the renewal and then compares
 * three places that can differ: the returned text, the store in memory and the file on disk.
 * ChangedDuringRequest steps between request and answer to play another process that writes the
 * same file. The last two tests cover reading a session and the Cloud Foundry renewal, each with
 * directories of its own.
 */
#include "sdk/authentication/refresh.h"

#include <gtest/gtest.h>

#include "base/json_reader.h"
#include "sdk/authentication/errors.h"
#include "sdk/authentication/host_session.h"
#include "sdk/configuration/file_lock.h"
#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"
#include "unit/rest/fake_transport.h"

namespace {

namespace auth = sdk::authentication;
using ox_test::FakeTransport;

// T0 and R0 are the tokens before a renewal. In the tests below A1 and R1 come from the token
// service, while T1 stands for a token another run has saved. Zeta and Locale take no part in a
// renewal and show whether a save keeps foreign keys.
constexpr const char* kHostFile =
    R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T0","IAMRefreshToken":"R0","Zeta":{"kept":true},"Locale":"de_DE"})";

// dir_ is declared first and so destroyed last, after the store whose files lie in it.
class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removed so that settings of the machine running the tests cannot change the endpoint or the
    // client.
    env_.Set("IAM_ENDPOINT", std::nullopt);
    env_.Set("SKYLOOM_IAM_CLIENT_ID", std::nullopt);
    env_.Set("SKYLOOM_IAM_CLIENT_SECRET", std::nullopt);
    env_.Set("SKYLOOM_CONFIG_HOME", dir_.path().string());
    Write(kHostFile);
    options_.http = http_;
  }
  // Besides replacing the file this builds a new store, so nothing an earlier store had loaded
  // carries over. Tests that want the store to hold old values while the file changes call
  // ox_test::WriteFile instead.
  void Write(const std::string& host) {
    ox_test::WriteFile(dir_ / "config.json", host);
    store_ = sdk::core_config::NewCoreConfigFromPersistor(
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / ".cf/config.json"),
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / "config.json"),
        [this](const base::ErrorPtr& err) { errors_.push_back(base::MessageOf(err)); });
  }
  // Parses the file anew on each call, so it shows what was saved and not what the store holds in
  // memory.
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
  // Token type and access token joined by a blank; this whole text is also what the store and the
  // file keep as IAMToken.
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

// The variable wins over the IAMEndpoint of the host file, and an empty variable counts as not
// set.
TEST_F(RefreshTest, EndpointFromTheEnvironmentFirst) {
  http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer"})");
  env_.Set("IAM_ENDPOINT", "https://iam.env/");
  ASSERT_TRUE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_EQ(http_->requests.at(0).url, "https://iam.env//identity/token");

  // This file has no endpoint either, so with the variable empty there is no source left.
  Write(R"({"IAMToken":"Bearer T0","IAMRefreshToken":"R0"})");
  env_.Set("IAM_ENDPOINT", "");
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error()->Message(), "IAM endpoint is not set");
  // The one request is from the first half; the second renewal failed before sending anything.
  EXPECT_EQ(http_->requests.size(), 1u);
}

// Answers that would leave the host unable to use or renew the login.
TEST_F(RefreshTest, UnsoundAnswersAreFailuresAndSaveNothing) {
  struct Case {
    const char* answer;
    const char* message;
  };
  const Case cases[] = {
      {R"({})", "the token service's answer has no access token"},
      {R"({"access_token":"A1","refresh_token":"R1"})", "the token service's answer has no token type"},
      {R"({"access_token":"","token_type":"Bearer","refresh_token":"R1"})",
       "the token service's answer has no access token"},
      {R"({"access_token":"A1\r\nX-Injected: 1","token_type":"Bearer","refresh_token":"R1"})",
       "the token service's answer has a control character in its access token"},
      {R"({"access_token":"A1","token_type":"Bearer\u0000","refresh_token":"R1"})",
       "the token service's answer has a control character in its token type"},
      {R"({"access_token":"A1","token_type":"Bearer","refresh_token":"R1\u007f"})",
       "the token service's answer has a control character in its refresh token"},
      {R"({"access_token":"A1\u0085","token_type":"Bearer","refresh_token":"R1"})",
       "the token service's answer has a control character in its access token"},
      {R"({"access_token":"A1","token_type":"Bearer","refresh_token":"R1\u0001"})",
       "the token service's answer has a control character in its refresh token"},
  };
  // Compared as bytes, so even a rewrite with the same content but another layout would be
  // noticed.
  const std::string before = ox_test::ReadFile(dir_ / "config.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Leaves the answer queued next as the only one for this case.
    http_->answers.clear();
    http_->Answer(200, c.answer);
    auto token = auth::RefreshIAMToken(*store_, options_);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error()->Message(), c.message);
    EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"), before);
    EXPECT_EQ(store_->IAMToken(), "Bearer T0");
    EXPECT_EQ(store_->IAMRefreshToken(), "R0");
  }
  // Tokens past the cap, alone or with the other one: an 8 MB access token
  // saved would make every later request fail.
  const std::string capped(auth::kMaxTokenSize, 'x');
  // The first two entries are one character over the cap, each in a different token, and the
  // message has to name the right one. 8 << 20 is 8388608 characters.
  const struct {
    std::string access;
    std::string refresh;
    const char* message;
  } sized[] = {
      {capped + "x", "R1", "the access token of the token service's answer is larger than 64 KiB"},
      {"A1", capped + "x", "the refresh token of the token service's answer is larger than 64 KiB"},
      {std::string(8 << 20, 'a'), "R1", "the access token of the token service's answer is larger than 64 KiB"},
  };
  for (const auto& c : sized) {
    // The trace shows the sizes only; the tokens themselves would flood a failure message.
    SCOPED_TRACE(std::to_string(c.access.size()) + " / " + std::to_string(c.refresh.size()));
    http_->answers.clear();
    http_->Answer(200, R"({"access_token":")" + c.access + R"(","token_type":"Bearer","refresh_token":")" +
                           c.refresh + R"("})");
    auto token = auth::RefreshIAMToken(*store_, options_);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error()->Message(), c.message);
    EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"), before);
    EXPECT_EQ(store_->IAMRefreshToken(), "R0");
  }
  // The lock file stays after a renewal, so it belongs in the expected list.
  EXPECT_EQ(ox_test::Entries(dir_.path()), (std::vector<std::string>{"config.json", "config.json.lock"}))
      << "no prepared file is left behind";
  // At the cap, both are taken.
  http_->answers.clear();
  // Exactly kMaxTokenSize characters still pass: the cap is inclusive.
  http_->Answer(200, R"({"access_token":")" + capped + R"(","token_type":"Bearer","refresh_token":")" + capped +
                         R"("})");
  ASSERT_TRUE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], capped);
  // The renewal above has saved the long tokens; this puts the short ones back.
  Write(kHostFile);

  // Non-ASCII text that is no control character is a token like any other.
  http_->answers.clear();
  // U+00E9 lies above the control range that ends at U+009F.
  http_->Answer(200, R"({"access_token":"A\u00e91","token_type":"Bearer","refresh_token":"R1"})");
  EXPECT_TRUE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_TRUE(errors_.empty());
}

// OAuth 2.0: a service may leave the refresh token as it is and answer a
// new access token only; the stored refresh token is then kept.
TEST_F(RefreshTest, AnswerWithoutARefreshTokenKeepsTheStoredOne) {
  // A missing refresh token and an empty one must have the same effect.
  for (const char* answer : {R"({"access_token":"A1","token_type":"Bearer"})",
                             R"({"access_token":"A1","token_type":"Bearer","refresh_token":""})"}) {
    SCOPED_TRACE(answer);
    // The first round has saved A1 to the file, so the second needs the starting state again.
    Write(kHostFile);
    http_->answers.clear();
    http_->Answer(200, answer);
    auto token = auth::RefreshIAMToken(*store_, options_);
    ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
    EXPECT_EQ(*token, "Bearer A1");
    EXPECT_EQ(store_->IAMToken(), "Bearer A1");
    EXPECT_EQ(store_->IAMRefreshToken(), "R0");
    EXPECT_EQ(OnDisk()["IAMToken"], "Bearer A1");
    EXPECT_EQ(OnDisk()["IAMRefreshToken"], "R0");
  }
  // The kept one is what the next renewal sends.
  http_->answers.clear();
  http_->Answer(200, R"({"access_token":"A2","token_type":"Bearer","refresh_token":"R2"})");
  ASSERT_TRUE(auth::RefreshIAMToken(*store_, options_).ok());
  // The list of requests still holds those of the loop, so the last one is looked at. R0 in its
  // body shows that the kept token was used.
  EXPECT_EQ(http_->requests.back().body, "grant_type=refresh_token&refresh_token=R0&response_type=cloud_iam");
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], "R2");
  EXPECT_TRUE(errors_.empty());
}

// Both kinds of failure are tried one after the other on the same session, and the file is checked
// once at the end: neither may have touched it.
TEST_F(RefreshTest, FailuresLeaveTheStoredTokens) {
  const char* answers[] = {
      R"({"errorCode":"ZORVNIM0500E","errorMessage":"down"})",  // 500: ServerError
      R"({"access_token":"A1","expiration":1.5})",              // 200 that does not decode
  };
  http_->Answer(500, answers[0]);
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_FALSE(token.ok());
  // An answer with status 500 has an error type of its own, which lets callers tell a service that
  // is down from a refused login.
  EXPECT_TRUE(base::Is<auth::ServerError>(token.error()));
  http_->answers.clear();
  http_->Answer(200, answers[1]);
  EXPECT_FALSE(auth::RefreshIAMToken(*store_, options_).ok());
  EXPECT_EQ(OnDisk()["IAMToken"], "Bearer T0");
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], "R0");
}

// Changes the host file while the token request is out, as another process
// (the host, another plug-in run) would.
class ChangedDuringRequest : public base::http::RoundTripper {
 public:
  // The callback may be empty; the request is then just passed on.
  ChangedDuringRequest(std::shared_ptr<FakeTransport> inner, std::function<void()> meanwhile)
      : inner_(std::move(inner)), meanwhile_(std::move(meanwhile)) {}
  base::Result<base::http::Response> RoundTrip(const base::http::Request& request) override {
    // Runs before the answer is produced, so the file changes after the renewal has taken its
    // refresh token and before it saves the new ones.
    if (meanwhile_) meanwhile_();
    return inner_->RoundTrip(request);
  }

 private:
  std::shared_ptr<FakeTransport> inner_;
  std::function<void()> meanwhile_;
};

// The save re-reads the file: what others wrote meanwhile survives, and a
// session that was cleared or replaced is not brought back.
TEST_F(RefreshTest, SaveKeepsWhatOthersWroteMeanwhile) {
  struct Case {
    const char* name;
    const char* meanwhile;  // the host file as another process left it; nullptr: removed
    const char* want;       // the file after the renewal; nullptr: as left
  };
  // Only the first case is still the same session: the new tokens go in, while the foreign Locale
  // and New stay. The expected text also fixes the layout, with sorted keys, two blanks of indent
  // and no line feed at the end. In "another account" both tokens are unchanged and only the
  // account differs, so equal tokens alone do not make it the same session.
  const Case cases[] = {
      {"locale changed",
       R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T0","IAMRefreshToken":"R0","Locale":"fr_FR","New":[1,2]})",
       "{\n  \"IAMEndpoint\": \"https://iam.host\",\n  \"IAMRefreshToken\": \"R1\",\n  \"IAMToken\": \"Bearer A1\",\n"
       "  \"Locale\": \"fr_FR\",\n  \"New\": [\n    1,\n    2\n  ]\n}"},
      {"logged out", R"({"IAMEndpoint":"https://iam.host","IAMToken":"","IAMRefreshToken":"","Locale":"de_DE"})",
       nullptr},
      {"logged in anew", R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer N","IAMRefreshToken":"RN"})",
       nullptr},
      {"another account",
       R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T0","IAMRefreshToken":"R0","Account":{"GUID":"other"}})",
       nullptr},
      {"damaged", "{", nullptr},
      {"removed", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kHostFile);
    ASSERT_EQ(store_->IAMToken(), "Bearer T0");  // loaded before the renewal
    http_->answers.clear();
    http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer"})");
    // Made anew in each round, because the lambda refers to the current case.
    options_.http = std::make_shared<ChangedDuringRequest>(http_, [&] {
      if (c.meanwhile == nullptr) {
        std::filesystem::remove(dir_ / "config.json");
      } else {
        ox_test::WriteFile(dir_ / "config.json", c.meanwhile);
      }
    });
    auto token = auth::RefreshIAMToken(*store_, options_);
    ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
    EXPECT_EQ(*token, "Bearer A1") << "this run goes on with the new token";
    // The store in memory takes the new tokens even where the file is left alone.
    EXPECT_EQ(store_->IAMToken(), "Bearer A1");
    EXPECT_EQ(store_->IAMRefreshToken(), "R1");
    if (c.want != nullptr) {
      EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"), c.want);
    } else if (c.meanwhile == nullptr) {
      // A removed file is not created again, as that would undo a logout.
      EXPECT_FALSE(std::filesystem::exists(dir_ / "config.json"));
    } else {
      EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"), c.meanwhile) << "nothing is written";
    }
    // Leaving out the save because the session has changed is no error, unlike a save that fails.
    EXPECT_TRUE(errors_.empty());
  }
}

// A failed save does not fail the renewal: the caller gets its token, and the problem is reported
// through the handler given to the store.
TEST_F(RefreshTest, FailedSaveGoesToTheErrorHandler) {
  http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer"})");
  ASSERT_EQ(store_->IAMToken(), "Bearer T0");
  // A directory in the file's place: neither read nor replaced (root included).
  options_.http = std::make_shared<ChangedDuringRequest>(http_, [&] {
    std::filesystem::remove(dir_ / "config.json");
    // The entry x keeps the directory from being empty, so a plain remove could not clear it away;
    // its presence is checked below.
    std::filesystem::create_directories(dir_ / "config.json/x");
  });
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_TRUE(token.ok());
  ASSERT_EQ(errors_.size(), 1u);
  // The new login is needed because the request has used R0 and its successor did not reach the
  // disk.
  EXPECT_EQ(errors_[0], "the session could not be saved and a new login is needed: read " + (dir_ / "config.json") +
                            ": not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "config.json/x"));
  EXPECT_EQ(ox_test::Entries(dir_.path()), (std::vector<std::string>{"config.json", "config.json.lock"}))
      << "the prepared file is removed";
}

// Another run renewed the same session before this one got the lock: its
// tokens are used and no request is sent.
TEST_F(RefreshTest, TokensAnotherRunSavedAreUsedWithoutARequest) {
  // Makes the store load T0 before the file changes. The renewal must then find the newer tokens
  // by reading the file itself.
  ASSERT_EQ(store_->IAMToken(), "Bearer T0");
  const std::string renewed =
      R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T1","IAMRefreshToken":"R1","Locale":"de_DE"})";
  // Written past the fixture's Write, which would replace the store with one that has not loaded
  // T0.
  ox_test::WriteFile(dir_ / "config.json", renewed);
  auto token = auth::RefreshIAMToken(*store_, options_);
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  EXPECT_EQ(*token, "Bearer T1");
  // Sending R0 now would spend a token the other run has already exchanged.
  EXPECT_TRUE(http_->requests.empty());
  EXPECT_EQ(store_->IAMRefreshToken(), "R1") << "a second renewal in this run spends the live token";
  EXPECT_EQ(ox_test::ReadFile(dir_ / "config.json"), renewed) << "nothing is written";
}

// Refused as spent: a process that does not take the lock may have renewed
// during the request; otherwise the refusal stands.
TEST_F(RefreshTest, RefusedRefreshLooksAtTheFileOnce) {
  struct Case {
    const char* name;
    const char* meanwhile;  // nullptr: file unchanged
    bool renewed;
  };
  // What counts is a different refresh token that is not empty. With T1 and R0 the file still
  // holds the very token that was refused, and after a logout there is nothing to go on with, so
  // in both cases the refusal stands.
  const Case cases[] = {
      {"file unchanged", nullptr, false},
      {"renewed elsewhere", R"({"IAMEndpoint":"https://iam.host","IAMToken":"Bearer T1","IAMRefreshToken":"R1"})",
       true},
      {"only the access token changed", R"({"IAMToken":"Bearer T1","IAMRefreshToken":"R0"})", false},
      {"logged out", R"({"IAMToken":"","IAMRefreshToken":""})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kHostFile);
    ASSERT_EQ(store_->IAMToken(), "Bearer T0");
    http_->answers.clear();
    // Status 400 with this error code is the refusal that leads to the second look at the file.
    // When the refusal stands, it becomes an InvalidTokenError with the service's message after
    // "Invalid token: ".
    http_->Answer(400, R"({"errorCode":"ZORVNIM0407E","errorMessage":"Refresh token spent"})");
    options_.http = std::make_shared<ChangedDuringRequest>(http_, [&] {
      if (c.meanwhile) ox_test::WriteFile(dir_ / "config.json", c.meanwhile);
    });
    auto token = auth::RefreshIAMToken(*store_, options_);
    if (c.renewed) {
      ASSERT_TRUE(token.ok());
      EXPECT_EQ(*token, "Bearer T1");
    } else {
      ASSERT_FALSE(token.ok());
      EXPECT_TRUE(base::Is<auth::InvalidTokenError>(token.error()));
      EXPECT_EQ(token.error()->Message(), "Invalid token: Refresh token spent");
    }
  }
}

TEST_F(RefreshTest, LockHeldByAnotherRunIsWaitedForWithinTheTimeOut) {
  env_.Set("SKYLOOM_HTTP_TIMEOUT", "1");
  // No waiting is needed, as nobody else has the lock yet. held lives until the end of the test,
  // so the renewal cannot get the lock at any time.
  auto held = sdk::configuration::FileLock::Acquire(dir_ / "config.json.lock", std::chrono::milliseconds(0));
  ASSERT_TRUE(held.ok()) << base::MessageOf(held.error());
  // Queued although it must not be used: a renewal that ignored the lock would succeed and be
  // caught by the checks below.
  http_->Answer(200, R"({"access_token":"A1","refresh_token":"R1","token_type":"Bearer"})");
  const auto start = std::chrono::steady_clock::now();
  auto token = auth::RefreshIAMToken(*store_, options_);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(token.ok());
  EXPECT_TRUE(base::Is<sdk::configuration::LockTimeoutError>(token.error())) << base::MessageOf(token.error());
  // The time-out is one second. The lower bound leaves 100 ms for coarse timing, the upper one
  // leaves room for a slow machine but rules out a much longer wait.
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_TRUE(http_->requests.empty());
  EXPECT_EQ(OnDisk()["IAMRefreshToken"], "R0");
}

// Goes through a missing file, a damaged one and a good one in the same place; the first two must
// fail and leave the directory as it was.
TEST(ReadHostSession, ReadsWithoutWriting) {
  ox_test::TempDir dir;
  EXPECT_FALSE(auth::ReadHostSession(dir / "config.json").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "config.json")) << "a missing file is not created";
  ox_test::WriteFile(dir / "config.json", "not json");
  EXPECT_FALSE(auth::ReadHostSession(dir / "config.json").ok());
  EXPECT_EQ(ox_test::ReadFile(dir / "config.json"), "not json");
  // The keys iamtoken and account are in lower case on purpose: they are matched without regard to
  // case.
  ox_test::WriteFile(dir / "config.json", R"({"iamtoken":"Bearer X","IAMRefreshToken":"RX","account":{"GUID":"g"}})");
  const auto session = auth::ReadHostSession(dir / "config.json");
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session->IAMToken, "Bearer X");
  EXPECT_EQ(session->IAMRefreshToken, "RX");
  EXPECT_EQ(session->Account.GUID, "g");
}

TEST(RefreshUAAToken, CloudFoundrySide) {
  ox_test::TempDir dir;
  // Extra is a key the renewal does not use; it has to survive the save like Zeta in the host
  // file.
  ox_test::WriteFile(dir / ".cf/config.json",
                     R"({"ConfigVersion":3,"Target":"https://api.cf","APIVersion":"2.0","AuthorizationEndpoint":"https://login.cf","RefreshToken":"U0","Extra":1})");
  auto store = sdk::core_config::NewCoreConfigFromPersistor(
      std::make_shared<sdk::configuration::DiskPersistor>(dir / ".cf/config.json"),
      std::make_shared<sdk::configuration::DiskPersistor>(dir / "config.json"), [](const base::ErrorPtr&) {});
  auto http = std::make_shared<FakeTransport>();
  http->Answer(200, R"({"access_token":"UA","refresh_token":"U1","token_type":"bearer"})");
  auto token = auth::RefreshUAAToken(store->CFConfig(), http);
  ASSERT_TRUE(token.ok()) << base::MessageOf(token.error());
  // The token type keeps the spelling of the answer, here in lower case.
  EXPECT_EQ(*token, "bearer UA");
  // The request goes to the AuthorizationEndpoint, not to the API address in Target.
  EXPECT_EQ(http->requests.at(0).url, "https://login.cf/oauth/token");
  EXPECT_EQ(store->CFConfig().UAARefreshToken(), "U1");
  const auto disk = base::json::Parse(ox_test::ReadFile(dir / ".cf/config.json")).value();
  EXPECT_EQ(disk["AccessToken"], "bearer UA");
  EXPECT_EQ(disk["Extra"], 1);

  // A directory without a Cloud Foundry file gives a configuration with no API endpoint, and the
  // renewal is refused with a message that says so.
  ox_test::TempDir empty;
  auto no_cf = sdk::core_config::NewCoreConfigFromPersistor(
      std::make_shared<sdk::configuration::DiskPersistor>(empty / ".cf/config.json"),
      std::make_shared<sdk::configuration::DiskPersistor>(empty / "config.json"), [](const base::ErrorPtr&) {});
  auto refused = auth::RefreshUAAToken(no_cf->CFConfig(), http);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error()->Message(), "CloudFoundry API endpoint is not set");
}

}  // namespace
