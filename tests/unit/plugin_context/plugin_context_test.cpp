/*
 * Checks how a plug-in's context puts its answers together from environment variables, the host's
 * configuration file and the CF file, and how it renews tokens and reports a failed load. The
 * fixture points the configuration home at a temporary directory, the tests write the files there,
 * and then a context is created and questioned. Environment settings are looked up at each call,
 * whereas the host file is read once and its content kept. A load failure does not surface when
 * the context is made: getters answer with defaults until RequireConfiguration throws it.
 */
#include "sdk/plugin/plugin_context.h"

#include <gtest/gtest.h>

#include "base/json_reader.h"
#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

class PluginContextTest : public ::testing::Test {
 protected:
  // Clears both spellings of each variable, since a value inherited from the shell would win over
  // the files the tests write. The configuration home is set before a test body creates its
  // context.
  void SetUp() override {
    for (const char* n : {"SKYLOOM_TRACE", "CERUVEX_TRACE", "SKYLOOM_COLOR", "CERUVEX_COLOR", "SKYLOOM_CLI",
                          "CERUVEX_CLI", "SKYLOOM_PLUGIN_NAMESPACE", "CERUVEX_PLUGIN_NAMESPACE"}) {
      env_.Set(n, std::nullopt);
    }
    env_.Set("SKYLOOM_CONFIG_HOME", dir_.path().string());
  }

  // Both helpers write below the configuration home. They must run before the context is created,
  // or before its first read, to have an effect on it.
  void WriteHost(const std::string& json) { WriteFile(dir_ / "config.json", json); }
  void WriteCF(const std::string& json) { WriteFile(dir_ / ".cf/config.json", json); }

  TempDir dir_;
  ScopedEnv env_;
};

TEST_F(PluginContextTest, APIEndpointFollowsTheSDKVersionOfTheHostFile) {
  struct Case {
    const char* sdk_version;  // nullptr: key absent
    const char* want;
  };
  const Case cases[] = {
      {"0.1.1", "https://host.example"}, {"0.3.0", "https://host.example"}, {"0.1.1.0", "https://host.example"},
      {"0.1.0", "https://cf.example"},   {"0.0.9", "https://cf.example"},   {nullptr, "https://cf.example"},
      {"", "https://cf.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sdk_version ? c.sdk_version : "(absent)");
    // The object is left open and closed only when it is written, so the version key can be left
    // out altogether, which is a different case from an empty version.
    std::string host = R"({"APIEndpoint":"https://host.example")";
    if (c.sdk_version) host += R"(,"SDKVersion":")" + std::string(c.sdk_version) + "\"";
    WriteHost(host + "}");
    WriteCF(R"({"ConfigVersion":3,"Target":"https://cf.example"})");
    // Each case needs a context of its own, because an existing one would keep the host file it
    // had read.
    auto ctx = sdk::plugin::InitPluginContext("ox-cli");
    EXPECT_EQ(ctx->APIEndpoint(), c.want);
    EXPECT_TRUE(ctx->HasAPIEndpoint());
  }
}

TEST(CompareVersion, PartByPartAsSignedIntegers) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  // Parts compare as numbers, so 0.10.0 is above 0.9.9. Parts that are missing, empty, not a
  // number or too large count as 0: 1.x equals 1.0, 1..2 equals 1.0.2, and the twenty nines equal
  // 0. Signs are honoured, so -1 is below 0. The result is -1, 0 or 1.
  const Case cases[] = {
      {"0.1", "0.1.0", 0},    {"1.x", "1.0", 0},        {"0.10.0", "0.9.9", 1}, {"0.1.0", "0.1.1", -1},
      {"", "0.1.1", -1},      {"-1", "0", -1},          {"+2", "1", 1},         {"0.1.1.1", "0.1.1", 1},
      {"99999999999999999999", "0", 0},                 {"1..2", "1.0.2", 0},   {"1.0", "1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sdk::plugin::compareVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST_F(PluginContextTest, EnvironmentFirstSettings) {
  WriteHost(R"({"Trace":"true","ColorEnabled":"true","CheckCLIVersionDisabled":true})");
  // One context serves all cases, which works only because these getters look at the environment
  // at every call.
  auto ctx = sdk::plugin::InitPluginContext("ox-cli");
  struct Case {
    std::optional<std::string> skyloom, ceruvex;
    std::string want;
  };
  // The SKYLOOM variable wins, then the CERUVEX one, then the host file, which says true. An empty
  // variable counts as unset: in the fourth case the empty first one gives way to the path in the
  // second.
  const Case cases[] = {
      {"false", std::nullopt, "false"},
      {"", std::nullopt, "true"},
      {std::nullopt, std::nullopt, "true"},
      {"", "/tmp/trace.log", "/tmp/trace.log"},
      {"stderr", "false", "stderr"},
  };
  for (const auto& c : cases) {
    // Trace and colour follow the same order of sources, so both are set alike and share one
    // wanted value.
    env_.Set("SKYLOOM_TRACE", c.skyloom);
    env_.Set("CERUVEX_TRACE", c.ceruvex);
    env_.Set("SKYLOOM_COLOR", c.skyloom);
    env_.Set("CERUVEX_COLOR", c.ceruvex);
    EXPECT_EQ(ctx->Trace(), c.want);
    EXPECT_EQ(ctx->ColorEnabled(), c.want);
  }
  // The file holds the disabled flag, and the getter returns its opposite.
  EXPECT_FALSE(ctx->VersionCheckEnabled());

  EXPECT_EQ(ctx->CLIName(), "");
  EXPECT_EQ(ctx->CommandNamespace(), "");
  // The older source fills in while the first variable is unset, and is overruled as soon as that
  // one is set below.
  env_.Set("CERUVEX_CLI", "ceruvex");
  EXPECT_EQ(ctx->CLIName(), "ceruvex");
  env_.Set("SKYLOOM_CLI", "skyloom");
  env_.Set("SKYLOOM_PLUGIN_NAMESPACE", "ox");
  EXPECT_EQ(ctx->CLIName(), "skyloom");
  EXPECT_EQ(ctx->CommandNamespace(), "ox");
}

TEST_F(PluginContextTest, PassesTheHostStateThrough) {
  // The email and the IMS account are claims inside the token, not members of the file, so these
  // getters have to decode it.
  WriteHost(R"({"IAMToken":")" + MakeToken(R"({"email":"ada@example.com","account":{"ims":"7"}})") +
            R"(","IAMRefreshToken":"r","IAMEndpoint":"https://iam.example","CloudType":"public",)"
            R"("Account":{"GUID":"acc","Name":"Ada's account"},"HTTPTimeout":30,"SSLDisabled":true,"Locale":"de_DE"})");
  auto ctx = sdk::plugin::InitPluginContext("ox-cli");
  EXPECT_EQ(ctx->PluginDirectory(), (dir_ / "plugins/ox-cli"));
  EXPECT_TRUE(ctx->IsLoggedIn());
  EXPECT_EQ(ctx->UserEmail(), "ada@example.com");
  EXPECT_EQ(ctx->IMSAccountID(), "7");
  EXPECT_EQ(ctx->CloudType(), "public");
  EXPECT_EQ(ctx->CurrentAccount().Name, "Ada's account");
  EXPECT_EQ(ctx->HTTPTimeout(), 30);
  EXPECT_TRUE(ctx->IsSSLDisabled());
  EXPECT_EQ(ctx->Locale(), "de_DE");
  EXPECT_EQ(ctx->IAMEndpoint(), "https://iam.example");
  // No CF file was written, and the IAM token of the host does not count as a CF login.
  EXPECT_FALSE(ctx->CF().IsLoggedIn());
  EXPECT_FALSE(fs::exists(dir_ / "plugins")) << "the plug-in's own file is read only when used";
}

TEST_F(PluginContextTest, TokenRenewalIsPluggable) {
  // The member Unknown has no getter here; it is there to show that saving renewed tokens keeps
  // what the code does not know.
  WriteHost(R"({"IAMToken":"bearer old","IAMRefreshToken":"r-old","Unknown":1})");
  {
    // The installed token clients: with no endpoint anywhere nothing is sent and nothing changes.
    env_.Set("IAM_ENDPOINT", std::nullopt);
    auto ctx = sdk::plugin::InitPluginContext("ox-cli");
    auto r = ctx->RefreshIAMToken();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error()->Message(), "IAM endpoint is not set");
    auto cf = ctx->CF().RefreshUAAToken();
    ASSERT_FALSE(cf.ok());
    EXPECT_EQ(cf.error()->Message(), "CloudFoundry API endpoint is not set");
    EXPECT_EQ(ctx->IAMToken(), "bearer old");
  }
  auto store = core_config::NewCoreConfig(sdk::plugin::FatalConfigHandler);
  // The renewal function gets the live configuration and stores both tokens itself; its return
  // value is what RefreshIAMToken hands to the caller.
  auto ctx = sdk::plugin::createPluginContext(dir_ / "plugins/x", store, [](core_config::ReadWriter& config) {
    EXPECT_EQ(config.IAMRefreshToken(), "r-old");
    config.SetIAMToken("bearer new");
    config.SetIAMRefreshToken("r-new");
    return base::Result<std::string>(std::string("bearer new"));
  });
  auto r = ctx->RefreshIAMToken();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "bearer new");
  EXPECT_EQ(ctx->IAMToken(), "bearer new");
  // Reads the file again instead of asking the context, so the new refresh token and the unknown
  // member are known to be on disk.
  auto doc = base::json::Parse(ReadFile(dir_ / "config.json"));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ((*doc)["Unknown"], 1);
  EXPECT_EQ((*doc)["IAMRefreshToken"], "r-new");
}

TEST_F(PluginContextTest, ConfigurationFailureIsHeldUntilACommandNeedsItThenFatalWithItsText) {
  // The configuration home is placed below a plain file, so its directory cannot be created.
  WriteFile(dir_ / "plain", "a file, not a directory");
  env_.Set("SKYLOOM_CONFIG_HOME", dir_ / "plain/cfg");
  // Creating the context does not throw, although the configuration cannot be loaded.
  auto ctx = sdk::plugin::InitPluginContext("ox-cli");
  // Help and the version read the locale and the trace only: the defaults.
  EXPECT_EQ(ctx->Locale(), "");
  EXPECT_EQ(ctx->Trace(), "");
  try {
    ctx->RequireConfiguration();
    FAIL() << "no fatal error";
  } catch (const sdk::plugin::FatalConfigError& e) {
    EXPECT_EQ(std::string(e.what()), "configuration error: write " + (dir_ / "plain/cfg/config.json") +
                                         ": not a directory");
    // The fatal error also carries the underlying error, not just its text.
    EXPECT_NE(e.Cause(), nullptr);
  }
  // The load is not tried again: later reads answer from the defaults.
  EXPECT_EQ(ctx->Locale(), "");
  EXPECT_EQ(ReadFile(dir_ / "plain"), "a file, not a directory");
}

}  // namespace

namespace {

// Start-up and the context share one read of the host's files: what the
// context sees is what start-up read, and a failure start-up met reaches the
// context's handling as if the context had met it.
TEST_F(PluginContextTest, HostStoreIsReadOncePerRun) {
  WriteHost(R"({"Locale":"fr_FR","APIEndpoint":"https://one.example","SDKVersion":"0.3.0"})");
  sdk::plugin::HostStore host;
  // This call makes the one read of the file, so it has to come before the rewrite.
  EXPECT_EQ(host.Store().Locale(), "fr_FR");
  // Rewritten after start-up's read: the run keeps what it read.
  WriteHost(R"({"Locale":"de_DE","APIEndpoint":"https://two.example","SDKVersion":"0.3.0"})");
  auto ctx = sdk::plugin::InitPluginContext("ox-cli", host);
  EXPECT_EQ(ctx->Locale(), "fr_FR");
  EXPECT_EQ(ctx->APIEndpoint(), "https://one.example");
  // A context of its own reads the file afresh.
  EXPECT_EQ(sdk::plugin::InitPluginContext("ox-cli")->Locale(), "de_DE");
}

TEST_F(PluginContextTest, StartUpFailureReachesTheContext) {
  // A directory where the host file should be: refused, never replaced.
  std::filesystem::create_directories(dir_ / "config.json");
  sdk::plugin::HostStore host;
  // Start-up gets the default and no exception; the failure is held in the host store until the
  // context asks for it.
  EXPECT_EQ(host.Store().Locale(), "");
  auto ctx = sdk::plugin::InitPluginContext("ox-cli", host);
  try {
    ctx->RequireConfiguration();
    ADD_FAILURE() << "the failure start-up met was lost";
  } catch (const sdk::plugin::FatalConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("config.json"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "config.json"));
}

}  // namespace
