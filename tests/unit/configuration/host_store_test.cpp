/*
 * Runs the configuration store against real files in a temporary folder and compares both what its
 * getters return and the text left on disk. A store loads its file at first use, and that load may
 * already rewrite a file it cannot accept. Saves come in two kinds: a token save merges the token
 * into the keys found in the file and sorts them, while an ordinary save writes the whole record
 * in table order and drops unknown keys. Tests plant a file before opening a store, and open
 * another one to see what was really saved.
 */
#include <gtest/gtest.h>

#include "base/json_reader.h"
#include "sdk/configuration/core_config/repository.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

// A store over a temporary configuration directory, recording every error
// its handler receives.
class HostStore : public ::testing::Test {
 protected:
  std::string HostPath() const { return dir_ / "config.json"; }
  std::string CFPath() const { return dir_ / ".cf/config.json"; }

  // Each call builds a new store over the same two paths, so a second one sees what the first put
  // on disk. The CF persistor comes first and the host's second. The handler captures the fixture,
  // so a store must not outlive the test.
  std::shared_ptr<core_config::ReadWriter> Open() {
    return core_config::NewCoreConfigFromPersistor(
        std::make_shared<configuration::DiskPersistor>(CFPath()),
        std::make_shared<configuration::DiskPersistor>(HostPath()),
        [this](const base::ErrorPtr& err) { errors_.push_back(base::MessageOf(err)); });
  }

  TempDir dir_;
  std::vector<std::string> errors_;
};

// The 26 top-level keys of the record, in table order rather than sorted, with no newline at the
// end. Locale is the value the test sets; SDKVersion is filled in by the save itself.
const char kDefaultsAfterOrdinarySave[] = R"({
  "APIEndpoint": "",
  "ConsoleEndpoint": "",
  "CloudType": "",
  "CloudName": "",
  "Region": "",
  "RegionID": "",
  "IAMEndpoint": "",
  "IAMToken": "",
  "IAMRefreshToken": "",
  "Account": {
    "GUID": "",
    "Name": "",
    "Owner": ""
  },
  "ResourceGroup": {
    "GUID": "",
    "Name": "",
    "State": "",
    "Default": false,
    "QuotaID": ""
  },
  "CFEETargeted": false,
  "CFEEEnvID": "",
  "PluginRepos": null,
  "SSLDisabled": false,
  "Locale": "en_US",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 0,
  "CLIInfoEndpoint": "",
  "CheckCLIVersionDisabled": false,
  "UsageStatsDisabled": false,
  "SDKVersion": "0.3.0",
  "UpdateCheckInterval": 0,
  "UpdateRetryCheckInterval": 0,
  "UpdateNotificationInterval": 0
})";

TEST_F(HostStore, OrdinarySaveWritesTheRecordInTableOrder) {
  auto store = Open();
  store->SetLocale("en_US");
  EXPECT_EQ(ReadFile(HostPath()), kDefaultsAfterOrdinarySave);
  EXPECT_EQ(Mode(HostPath()), 0600u);
  EXPECT_TRUE(errors_.empty());
}

// Follows one file through a token save, an ordinary save and another token save, since the keys a
// token save writes depend on what came before it.
TEST_F(HostStore, UnknownKeysSurviveTokenSavesUntilTheFirstOrdinarySave) {
  // Integers beyond 2^53 and beyond int64, nested objects, escapes: all come back as they were.
  WriteFile(HostPath(), R"({"IAMToken":"bearer old","Zeta":{"b":9007199254740993,"a":[1,2.5,null]},)"
                        R"("Big":12345678901234567890,"Neg":-9223372036854775807,"Float":1.5,)"
                        R"("APIEndpoint":"https://api.example/<x>&y"})");
  auto store = Open();
  store->SetIAMToken("bearer new");
  store->SetIAMRefreshToken("refresh-2");
  EXPECT_EQ(ReadFile(HostPath()), R"({
  "APIEndpoint": "https://api.example/\u003cx\u003e\u0026y",
  "Big": 12345678901234567890,
  "Float": 1.5,
  "IAMRefreshToken": "refresh-2",
  "IAMToken": "bearer new",
  "Neg": -9223372036854775807,
  "Zeta": {
    "a": [
      1,
      2.5,
      null
    ],
    "b": 9007199254740993
  }
})");

  // Setting the locale is an ordinary save: it writes the record from its table, and keys outside
  // that table, such as Zeta and Big, are gone for good.
  store->SetLocale("en_US");
  const std::string ordinary = ReadFile(HostPath());
  EXPECT_EQ(ordinary.find("Zeta"), std::string::npos);
  EXPECT_EQ(ordinary.find("Big"), std::string::npos);
  EXPECT_EQ(ordinary.rfind("{\n  \"APIEndpoint\": \"https://api.example/\\u003cx\\u003e\\u0026y\",", 0), 0u);
  EXPECT_NE(ordinary.find("\"IAMToken\": \"bearer new\""), std::string::npos);
  EXPECT_NE(ordinary.find("\"SDKVersion\": \"0.3.0\""), std::string::npos);

  // After an ordinary save a token save writes the record's keys, sorted.
  store->SetIAMToken("bearer newer");
  auto doc = base::json::Parse(ReadFile(HostPath()));
  ASSERT_TRUE(doc.ok());
  // All 26 keys of the record are present, because the ordinary save replaced the set of keys that
  // token saves preserve.
  EXPECT_EQ(doc->size(), 26u);
  EXPECT_EQ(doc->begin().key(), "APIEndpoint");
  EXPECT_EQ((*doc)["IAMToken"], "bearer newer");
  EXPECT_EQ((*doc)["Account"]["GUID"], "");
  EXPECT_TRUE(errors_.empty());
}

// Every number of a key the record does not know comes back from a token
// save exactly as it was written, whatever a double or a 64-bit integer holds.
TEST_F(HostStore, NumbersOfUnknownKeysComeBackAsWritten) {
  const char* const numbers[] = {
      "0",
      "9007199254740993",                    // 2^53 + 1
      "18446744073709551615",                // 2^64 - 1
      "-9223372036854775808",                // -2^63
      "18446744073709551616",                // 2^64
      "123456789012345678901234567890",      // far beyond 64 bits
      "-99999999999999999999",
      "3.14159265358979323846264338327950",  // more digits than a double holds
      "0.1",
      "1.0",
      "1E2",
      "-0.0",
      "2.5e-300",
  };
  for (const char* n : numbers) {
    SCOPED_TRACE(n);
    // The number is planted both at the top level and inside a nested list, so both depths are
    // covered.
    WriteFile(HostPath(), std::string(R"({"IAMToken":"bearer old","N":)") + n + R"(,"Nested":{"l":[)" + n + "]}}");
    auto store = Open();
    store->SetIAMToken("bearer new");
    // Compared as text, because parsing both sides would hide a change such as 1E2 turning into
    // 100.0 or 1.0 into 1.
    EXPECT_EQ(ReadFile(HostPath()), std::string("{\n  \"IAMToken\": \"bearer new\",\n  \"N\": ") + n +
                                         ",\n  \"Nested\": {\n    \"l\": [\n      " + n + "\n    ]\n  }\n}");
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(HostStore, TokenSaveReplacesAKeyWrittenInAnotherLetterCase) {
  WriteFile(HostPath(), R"({"iamtoken":"bearer old","Other":1})");
  auto store = Open();
  EXPECT_EQ(store->IAMToken(), "bearer old");
  store->SetIAMToken("bearer new");
  // The old spelling has to go, not just gain a neighbour. Lower case sorts after upper case, so a
  // leftover "iamtoken" would follow "IAMToken" in the file, and the later member would win at the
  // next load and bring back the old token.
  EXPECT_EQ(ReadFile(HostPath()), "{\n  \"IAMToken\": \"bearer new\",\n  \"Other\": 1\n}");
  EXPECT_EQ(Open()->IAMToken(), "bearer new");
}

TEST_F(HostStore, WrongTypedKeyIsRewrittenAtFirstUseKeepingTheOtherKeys) {
  const std::string original =
      R"({"IAMToken":"bearer t","IAMRefreshToken":"r","HTTPTimeout":"30","Locale":"de_DE","Unknown":true})";
  WriteFile(HostPath(), original);
  auto store = Open();
  // The first getter triggers the load, and with it the rewrite checked below. The text "30" is
  // not converted to a number: the field keeps its default 0 while the well-typed keys around it
  // are still read.
  EXPECT_EQ(store->HTTPTimeout(), 0);
  EXPECT_EQ(store->IAMToken(), "bearer t");
  EXPECT_EQ(store->Locale(), "de_DE");
  EXPECT_TRUE(errors_.empty());

  auto rewritten = base::json::Parse(ReadFile(HostPath()));
  ASSERT_TRUE(rewritten.ok());
  EXPECT_EQ((*rewritten)["HTTPTimeout"], 0);
  EXPECT_EQ((*rewritten)["IAMToken"], "bearer t");
  EXPECT_EQ((*rewritten)["Locale"], "de_DE");
  // The repair writes the record as it was loaded and does not fill in the version, unlike an
  // ordinary save.
  EXPECT_EQ((*rewritten)["SDKVersion"], "");
  EXPECT_FALSE(rewritten->contains("Unknown"));
  // The rewrite loses the unknown key and the mistyped value, so the original bytes are kept
  // beside the file.
  EXPECT_EQ(ReadFile(HostPath() + ".damaged"), original);

  // A later token save still writes every known key.
  store->SetIAMRefreshToken("r2");
  auto after = base::json::Parse(ReadFile(HostPath()));
  ASSERT_TRUE(after.ok());
  // The repaired record now supplies the keys to preserve, so the token save writes all 26 and not
  // just those of the planted file.
  EXPECT_EQ(after->size(), 26u);
  EXPECT_EQ((*after)["IAMRefreshToken"], "r2");
  EXPECT_EQ((*after)["IAMToken"], "bearer t");
  EXPECT_EQ((*after)["Locale"], "de_DE");
}

TEST_F(HostStore, LoadOutcomes) {
  struct Case {
    const char* name;
    std::string content;
    bool rewritten;  // replaced by the defaults
    bool damaged_kept;
  };
  // An empty file is replaced without a damaged copy, as it has no bytes to keep, but even three
  // blank characters are kept. A null document or null values count as valid and leave the file
  // untouched.
  const Case cases[] = {
      {"empty file", "", true, false},
      {"blanks only", "  \n", true, true},
      {"not JSON", "{\"IAMToken\": \"bearer x\",", true, true},
      {"list at the top", "[{\"IAMToken\": \"bearer x\"}]", true, true},
      {"nested record of the wrong type", R"({"Account": "acc"})", true, true},
      {"repository entry of the wrong type", R"({"PluginRepos": ["x"]})", true, true},
      {"fraction in an integer", R"({"HTTPTimeout": 1.5})", true, true},
      {"null", "null", false, false},
      {"nulls for values", R"({"IAMToken": null, "Account": null, "HTTPTimeout": null})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(HostPath(), c.content);
    // Clears the copy left by the previous round, so that the check at the end speaks for this
    // case alone. Removing a file that is not there is no error.
    fs::remove(HostPath() + ".damaged");
    auto store = Open();
    // Loads the file; until a getter runs there is no rewrite to look at.
    EXPECT_FALSE(store->IsLoggedIn());
    EXPECT_EQ(store->CurrentAccount(), sdk::models::Account{});
    const std::string now = ReadFile(HostPath());
    if (c.rewritten) {
      auto doc = base::json::Parse(now);
      ASSERT_TRUE(doc.ok()) << now;
      EXPECT_EQ(doc->size(), 26u);
      EXPECT_EQ((*doc)["IAMToken"], "");
    } else {
      EXPECT_EQ(now, c.content);
    }
    EXPECT_EQ(fs::exists(HostPath() + ".damaged"), c.damaged_kept);
    EXPECT_TRUE(errors_.empty());
  }
}

TEST_F(HostStore, NullFileGivesAnEmptyPreservedMap) {
  WriteFile(HostPath(), "null");
  auto store = Open();
  store->SetIAMToken("bearer t");
  // A null document counts as a file without keys, so the token stands alone. Rewriting it with
  // defaults would have given 26 keys here.
  EXPECT_EQ(ReadFile(HostPath()), "{\n  \"IAMToken\": \"bearer t\"\n}");
}

TEST_F(HostStore, KeysMatchWithoutLetterCaseAndLaterMembersWin) {
  WriteFile(HostPath(), R"({"apiendpoint":"first","APIENDPOINT":"second","account":{"guid":"g","NAME":"n"},)"
                        R"("pluginrepos":[{"name":"CF-Community","url":"u1"},null,{"Name":"Other","URL":"u2"}]})");
  auto store = Open();
  // Neither spelling is the table's own, yet both match the field, and the later one in the file
  // decides.
  EXPECT_EQ(store->APIEndpoint(), "second");
  EXPECT_EQ(store->CurrentAccount(), (sdk::models::Account{"g", "n", ""}));
  // The null entry becomes an empty repository instead of being skipped, so the entries after it
  // keep their positions.
  ASSERT_EQ(store->PluginRepos().size(), 3u);
  EXPECT_EQ(store->PluginRepos()[1], sdk::models::PluginRepo{});
}

TEST_F(HostStore, PluginRepositories) {
  WriteFile(HostPath(), R"({"PluginRepos":[{"Name":"CF-Community","URL":"u1"},{"Name":"Équipe","URL":"u2"},)"
                        R"({"Name":"cf-community","URL":"u3"}]})");
  auto store = Open();
  struct Lookup {
    const char* name;
    std::optional<std::string> url;
  };
  // The first match in list order wins, so "cf-community" finds u1 although the third entry is
  // spelled exactly that way. Letter case is also ignored outside ASCII, as É and é show.
  for (const auto& l : {Lookup{"cf-community", "u1"}, Lookup{"CF-COMMUNITY", "u1"}, Lookup{"éQUIPE", "u2"},
                        Lookup{"ÉQUIPE", "u2"}, Lookup{"missing", std::nullopt}}) {
    auto repo = store->PluginRepo(l.name);
    EXPECT_EQ(repo.has_value(), l.url.has_value()) << l.name;
    // The check above reports a mismatch but does not stop the test, so both values are tested
    // before they are used.
    if (repo && l.url) {
      EXPECT_EQ(repo->URL, *l.url) << l.name;
    }
  }

  // Removes the first match only, keeping the others in order.
  store->UnsetPluginRepo("CF-COMMUNITY");
  // The entry with u3 also matches the name and must survive, as one call removes one entry.
  auto repos = store->PluginRepos();
  ASSERT_EQ(repos.size(), 2u);
  EXPECT_EQ(repos[0].URL, "u2");
  EXPECT_EQ(repos[1].URL, "u3");

  // No match: the list stays, the file is still saved.
  WriteFile(HostPath(), R"({"PluginRepos":[{"Name":"A","URL":"a"}]})");
  // A new store is opened because the first has already loaded the earlier content.
  auto fresh = Open();
  fresh->UnsetPluginRepo("B");
  EXPECT_EQ(fresh->PluginRepos().size(), 1u);
  // The planted file had no version, so finding one proves that an ordinary save took place
  // although nothing was removed.
  EXPECT_NE(ReadFile(HostPath()).find("\"SDKVersion\": \"0.3.0\""), std::string::npos);

  // Appends without a duplicate check.
  fresh->SetPluginRepo({"A", "a2"});
  EXPECT_EQ(fresh->PluginRepos().size(), 2u);
}

TEST_F(HostStore, TargetsAndSessions) {
  WriteFile(HostPath(), R"({"ResourceGroup":{"GUID":"g"},"Account":{"GUID":"acc"},"Region":"us-south",)"
                        R"("RegionID":"r1","IAMToken":"bearer t","IAMRefreshToken":"r","APIEndpoint":"a",)"
                        R"("ConsoleEndpoint":"c","IAMEndpoint":"i","CloudName":"n","CloudType":"public",)"
                        R"("CFEETargeted":true,"CFEEEnvID":"env"})");
  auto store = Open();
  EXPECT_FALSE(store->HasTargetedResourceGroup()) << "GUID alone is not a target";
  EXPECT_TRUE(store->HasTargetedAccount());
  EXPECT_TRUE(store->HasTargetedRegion());
  // The region is put together from two keys: RegionID gives its first member and Region its name.
  EXPECT_EQ(store->CurrentRegion(), (sdk::models::Region{"r1", "us-south"}));
  // The GUID is the same as before; the name is what turns the group into a target.
  store->SetResourceGroup({"g", "default", "", false, ""});
  EXPECT_TRUE(store->HasTargetedResourceGroup());

  // Ending the session clears the tokens, the account and the resource group but leaves the
  // endpoints, so the same API can be used to log in again.
  store->ClearSession();
  EXPECT_FALSE(store->IsLoggedIn());
  EXPECT_EQ(store->IAMRefreshToken(), "");
  EXPECT_EQ(store->CurrentAccount(), sdk::models::Account{});
  EXPECT_EQ(store->CurrentResourceGroup(), sdk::models::ResourceGroup{});
  EXPECT_EQ(store->APIEndpoint(), "a");

  // Clears the other half: the endpoints, the cloud, the region and the CFEE environment.
  store->UnsetAPI();
  for (const auto& v : {store->APIEndpoint(), store->ConsoleEndpoint(), store->IAMEndpoint(), store->CloudName(),
                        store->CloudType(), store->CurrentRegion().Name, store->CurrentRegion().MCCPID,
                        store->CFEEEnvID()}) {
    EXPECT_EQ(v, "");
  }
  EXPECT_FALSE(store->HasTargetedCFEE());
  // Read back from disk, because the getters alone would not show that the cleared values were
  // saved.
  auto doc = base::json::Parse(ReadFile(HostPath()));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ((*doc)["CFEETargeted"], false);
  EXPECT_EQ((*doc)["CFEEEnvID"], "");
}

TEST_F(HostStore, SettingsAreWrittenToBothFiles) {
  auto store = Open();
  store->SetTrace("true");
  store->SetColorEnabled("false");
  store->SetLocale("fr_FR");
  store->SetSSLDisabled(true);
  // Every setter above must reach both files; a change saved to one of them alone would fail for
  // the other path.
  for (const auto& path : {HostPath(), CFPath()}) {
    auto doc = base::json::Parse(ReadFile(path));
    ASSERT_TRUE(doc.ok()) << path;
    EXPECT_EQ((*doc)["Trace"], "true") << path;
    EXPECT_EQ((*doc)["ColorEnabled"], "false") << path;
    EXPECT_EQ((*doc)["Locale"], "fr_FR") << path;
    EXPECT_EQ((*doc)["SSLDisabled"], true) << path;
  }
}

TEST_F(HostStore, DurationsAndIntegersRoundTrip) {
  auto store = Open();
  store->SetHTTPTimeout(45);
  store->SetUpdateCheckInterval(std::chrono::hours(24));
  // A second store has to take its values from the file, so this tests the saved form and not the
  // first store's memory.
  auto again = Open();
  EXPECT_EQ(again->HTTPTimeout(), 45);
  EXPECT_EQ(again->UpdateCheckInterval(), std::chrono::hours(24));
  // Durations are stored as whole nanoseconds: 24 hours are 86400 seconds, times 10^9. The HTTP
  // timeout is kept as the plain integer it was given.
  EXPECT_NE(ReadFile(HostPath()).find("\"UpdateCheckInterval\": 86400000000000"), std::string::npos);
}

}  // namespace
