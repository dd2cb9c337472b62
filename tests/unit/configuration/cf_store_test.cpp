/*
 * Exercises the Cloud Foundry half of the configuration store against real files in a temporary
 * directory. Most tests write the host file and the Cloud Foundry file first, open one store over
 * both, act through its interface and then read the getters or the file on disk. The two halves
 * are not independent: login state, user email and the CFEE target are answered by the store as a
 * whole, so a test often has to fix the contents of both files.
 */
#include <gtest/gtest.h>

#include "base/json_reader.h"
#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

class CFStore : public ::testing::Test {
 protected:
  std::string HostPath() const { return dir_ / "config.json"; }
  std::string CFPath() const { return dir_ / ".cf/config.json"; }

  std::shared_ptr<core_config::ReadWriter> Open() {
    // The Cloud Foundry persistor goes first and the host one second; both have the same type, so
    // swapping them would still compile. Errors reported through the callback are collected as
    // text for tests to inspect.
    return core_config::NewCoreConfigFromPersistor(
        std::make_shared<configuration::DiskPersistor>(CFPath()),
        std::make_shared<configuration::DiskPersistor>(HostPath()),
        [this](const base::ErrorPtr& err) { errors_.push_back(base::MessageOf(err)); });
  }

  TempDir dir_;
  std::vector<std::string> errors_;
};

TEST_F(CFStore, NewFileStartsAsVersionThreeWithTheCommunityRepository) {
  auto store = Open();
  // No file exists yet; this one setter must create the directory and write a complete record, not
  // just the changed field.
  store->CFConfig().SetAPIEndpoint("https://api.cf.example");
  auto doc = base::json::Parse(ReadFile(CFPath()));
  ASSERT_TRUE(doc.ok());
  std::vector<std::string> keys;
  for (auto it = doc->begin(); it != doc->end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> want = {
      "ConfigVersion", "Target",       "APIVersion",     "AuthorizationEndpoint", "LoggregatorEndpoint",
      "DopplerEndpoint", "UaaEndpoint", "RoutingAPIEndpoint", "AccessToken",      "RefreshToken",
      "UAAOAuthClient", "UAAOAuthClientSecret", "SSHOAuthClient", "OrganizationFields", "SpaceFields",
      "SSLDisabled",   "AsyncTimeout", "Trace",          "ColorEnabled",          "Locale",
      "PluginRepos",   "MinCLIVersion", "MinRecommendedCLIVersion"};
  // Compares order as well as names. The wanted list is not alphabetical, so this also relies on
  // Parse keeping the keys in file order.
  EXPECT_EQ(keys, want);
  EXPECT_EQ((*doc)["ConfigVersion"], 3);
  EXPECT_EQ((*doc)["UAAOAuthClient"], "cf");
  EXPECT_EQ((*doc)["Target"], "https://api.cf.example");
  ASSERT_EQ((*doc)["PluginRepos"].size(), 1u);
  EXPECT_EQ((*doc)["PluginRepos"][0]["Name"], "CF-Community");
  EXPECT_EQ((*doc)["OrganizationFields"]["QuotaDefinition"].contains("guid"), false) << "empty guid is left out";
  // The file holds access and refresh tokens, so only its owner may read or write it, and only the
  // owner may enter the directory.
  EXPECT_EQ(Mode(CFPath()), 0600u);
  EXPECT_EQ(Mode(dir_ / ".cf"), 0700u);
}

TEST_F(CFStore, OtherVersionReadsAsEmptyAndStaysOnDisk) {
  WriteFile(HostPath(), R"({"IAMToken":""})");
  // The token carries an email, so the empty UserEmail below shows that the old record was really
  // ignored and not just lacking data.
  const std::string v2 = R"({"ConfigVersion":2,"AccessToken":")" + MakeToken(R"({"email":"cf@example.com"})") +
                         R"(","Target":"https://api.cf","APIVersion":"2.0"})";
  WriteFile(CFPath(), v2);
  auto store = Open();
  EXPECT_FALSE(store->CFConfig().IsLoggedIn());
  EXPECT_FALSE(store->IsLoggedIn());
  EXPECT_EQ(store->UserEmail(), "");
  EXPECT_FALSE(store->HasTargetedCF());
  // Opening the store and asking it questions must not rewrite the file, nor set it aside as
  // damaged: a different version is not corruption.
  EXPECT_EQ(ReadFile(CFPath()), v2);
  EXPECT_FALSE(fs::exists(CFPath() + ".damaged"));

  // The next save writes version 3 from the empty record.
  store->CFConfig().SetAPIVersion("3.0");
  auto doc = base::json::Parse(ReadFile(CFPath()));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ((*doc)["ConfigVersion"], 3);
  EXPECT_EQ((*doc)["AccessToken"], "");
  // The defaults of a brand-new file are not applied here: the client is empty rather than "cf",
  // and PluginRepos is null rather than holding the community entry.
  EXPECT_EQ((*doc)["UAAOAuthClient"], "");
  EXPECT_TRUE((*doc)["PluginRepos"].is_null());
}

TEST_F(CFStore, LoggedInOnlyOnTheCloudFoundrySide) {
  // With an empty host token, the login state and email below can only come from the Cloud Foundry
  // token.
  WriteFile(HostPath(), R"({"IAMToken":""})");
  WriteFile(CFPath(), R"({"ConfigVersion":3,"Target":"https://api.cf","APIVersion":"2.1","AccessToken":")" +
                          MakeToken(R"({"email":"cf@example.com","user_id":"u-1","user_name":"cfuser"})") +
                          R"(","Extra":{"z":1,"a":2}})");
  auto store = Open();
  EXPECT_TRUE(store->IsLoggedIn());
  EXPECT_FALSE(store->IsLoggedInWithServiceID());
  EXPECT_EQ(store->UserEmail(), "cf@example.com");
  auto& cf = store->CFConfig();
  EXPECT_EQ(cf.UserGUID(), "u-1");
  EXPECT_EQ(cf.Username(), "cfuser");
  EXPECT_TRUE(store->HasTargetedCF());
  EXPECT_TRUE(store->HasTargetedPublicCF());
  EXPECT_FALSE(store->HasTargetedCFEE());

  // Token saves of this half keep unknown keys too.
  cf.SetUAAToken("bearer new");
  cf.SetUAARefreshToken("r-new");
  const std::string after = ReadFile(CFPath());
  // Extra was read as z, then a, and is expected back with its keys sorted and indented. Both
  // values must survive two saves in a row.
  EXPECT_NE(after.find("\"Extra\": {\n    \"a\": 2,\n    \"z\": 1\n  }"), std::string::npos) << after;
  EXPECT_NE(after.find("\"RefreshToken\": \"r-new\""), std::string::npos);
  EXPECT_EQ(cf.UAAToken(), "bearer new");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CFStore, UnsetAPIThroughTheInterfaceResetsTheHostCFEETarget) {
  // The CFEE target lives in the host file, while the endpoints, organization and space are in the
  // other one.
  WriteFile(HostPath(), R"({"CFEETargeted":true,"CFEEEnvID":"env-1"})");
  WriteFile(CFPath(), R"({"ConfigVersion":3,"Target":"t","APIVersion":"v","UaaEndpoint":"u","DopplerEndpoint":"d",)"
                      R"("OrganizationFields":{"GUID":"o","Name":"org"},"SpaceFields":{"GUID":"s","Name":"sp"}})");
  auto store = Open();
  EXPECT_TRUE(store->HasTargetedCFEE());
  auto& cf = store->CFConfig();
  EXPECT_TRUE(cf.HasTargetedOrganization());
  EXPECT_TRUE(cf.HasTargetedSpace());
  // Called on the Cloud Foundry half, yet it must also clear the environment ID and the CFEE flag
  // kept by the host half.
  cf.UnsetAPI();
  EXPECT_FALSE(cf.HasAPIEndpoint());
  EXPECT_EQ(cf.UAAEndpoint(), "");
  EXPECT_EQ(cf.DopplerEndpoint(), "");
  EXPECT_EQ(store->CFEEEnvID(), "");
  EXPECT_FALSE(store->HasTargetedCFEE());
  EXPECT_TRUE(cf.HasTargetedOrganization()) << "UnsetAPI leaves the organization";
  // Organization and space belong to the session rather than to the API endpoint, so they go only
  // now.
  cf.ClearSession();
  EXPECT_FALSE(cf.HasTargetedOrganization());
  EXPECT_FALSE(cf.HasTargetedSpace());
}

}  // namespace
