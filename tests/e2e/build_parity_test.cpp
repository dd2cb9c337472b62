// Another build of the same sources (OX_E2E_CLI, such as a cross-build's
// ox-cli-emulated on arm64, s390x or ppc64el) prints byte for byte what this
// build's ox-cli prints: the metadata in every language, and listings of
// several pages with names beyond ASCII, as tables and as JSON. Skipped when
// no other build is under test.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service_fixture.h"

namespace {

class BuildParity : public e2e::ServiceTest {
 protected:
  void SetUp() override {
    if (!e2e::EmulatedCli()) GTEST_SKIP() << "no other build under test (OX_E2E_CLI)";
    ServiceTest::SetUp();
  }

  // The same command line through this build's ox-cli and the build under
  // test, with the same environment: their outputs and statuses are equal.
  void ExpectSameRun(const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& extra_env = {}) {
    testsupport::ProcessOptions options;
    options.env = home_.env();
    for (const auto& [k, v] : extra_env) options.env[k] = v;
    std::vector<std::string> native{OX_CLI_PATH};
    native.insert(native.end(), args.begin(), args.end());
    const auto want = testsupport::RunProcess(native, options);
    const auto got = home_.Run(args, "", extra_env);
    EXPECT_EQ(got.exit_status, want.exit_status) << got.err;
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    EXPECT_FALSE(want.out.empty());
  }

  void SeedPages(const std::vector<std::string>& names) {
    nlohmann::json doc;
    doc["gateways"] = nlohmann::json::array();
    for (const auto& name : names) {
      doc["gateways"].push_back({{"account", "acct-demo"}, {"name", name}, {"location", "us-south"}});
    }
    emu_->SetPageSize(2);
    emu_->Seed(doc);
  }
};

TEST_F(BuildParity, MetadataInEveryLanguage) {
  for (const char* lang : {"", "en_US.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8",
                           "ja_JP.UTF-8", "ko_KR.UTF-8", "pt_BR.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
    SCOPED_TRACE(lang);
    ExpectSameRun({"SendMetadata"}, {{"LANG", *lang ? std::optional<std::string>(lang) : std::nullopt}});
  }
}

TEST_F(BuildParity, ListingOfSeveralPagesWithNamesBeyondAscii) {
  SeedPages({"Zürich-Ost", "東京-ゲートウェイ", "Ελλάδα", "서울 게이트웨이", "naïve café"});
  for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(lang);
    ExpectSameRun({"gateways"}, {{"LANG", lang}});
    ExpectSameRun({"gateways", "--output", "json"}, {{"LANG", lang}});
  }
  ExpectSameRun({"locations"}, {{"LANG", "de_DE.UTF-8"}});
}

}  // namespace
