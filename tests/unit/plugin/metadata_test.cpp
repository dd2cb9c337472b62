#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/metadata/catalogue.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::RunProcess;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A throw-away configuration directory so that no user setting (such as a
// locale) leaks into the document.
class MetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ox-meta-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    opts_.env["SKYLOOM_CONFIG_HOME"] = dir_.string();
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) opts_.env[v] = std::nullopt;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  ProcessOptions opts_;
};

TEST_F(MetadataTest, SendMetadataWritesTheWholeDocumentAndNothingElse) {
  const std::string want = ReadFile(fs::path(OX_SOURCE_DIR) / "tests/unit/plugin/testdata/metadata_en_US.json");
  ASSERT_FALSE(want.empty());
  auto first = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, want);  // no line feed after the closing brace
  EXPECT_EQ(first.err, "");
  auto second = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_EQ(second.out, first.out);
}

TEST_F(MetadataTest, OnlyTheExactSingleArgumentIsAMetadataRequest) {
  const std::vector<std::vector<std::string>> not_metadata = {
      {OX_CLI_PATH, "SendMetadata", "x"}, {OX_CLI_PATH}, {OX_CLI_PATH, "sendmetadata"}};
  for (const auto& argv : not_metadata) {
    auto r = RunProcess(argv, opts_);
    EXPECT_EQ(r.out.find("\"Name\":\"ox-cli\""), std::string::npos) << argv.size();
  }
}

TEST_F(MetadataTest, FailedWriteIsReportedNotHidden) {
  opts_.stdout_path = "/dev/full";
  auto r = RunProcess({OX_CLI_PATH, "SendMetadata"}, opts_);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("metadata"), std::string::npos) << r.err;
}

TEST(Catalogue, OrderFlagsAndAliases) {
  const auto cmds = plugin::metadata::GetCLICommands();
  std::vector<std::string> names;
  for (const auto& c : cmds) names.push_back(c.Name);
  const std::vector<std::string> want = {"connection",     "connection-approve", "connection-create", "connection-delete",
                                         "connection-reject", "connection-update", "connections",      "gateway",
                                         "gateway-create", "gateway-delete",     "gateway-update",    "gateways",
                                         "location",       "locations",          "help"};
  EXPECT_EQ(names, want);
  for (const auto& c : cmds) {
    ASSERT_EQ(c.Aliases.size(), 1u) << c.Name;
    EXPECT_EQ(c.Usage.rfind("${COMMAND_NAME} ox " + c.Name, 0), 0u) << c.Usage;
    for (const auto& f : c.Flags) EXPECT_NE(f.Name, "type") << c.Name;
  }
  const auto meta = plugin::metadata::GetPluginCommands();
  ASSERT_EQ(meta.size(), 15u);
  for (const auto& m : meta) {
    for (const auto& f : m.Flags) EXPECT_EQ(f.HasValue, f.Name != "force, f") << m.Name << " " << f.Name;
  }
}

}  // namespace
