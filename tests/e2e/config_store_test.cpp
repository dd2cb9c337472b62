// The host configuration file as the real ox-cli meets it when it cannot be
// read for lack of permission: the configuration error ends the run of any
// command, and the file is neither rewritten nor copied. The metadata
// request, help and the version do not need the file and still answer.
//
// The suite runs as root here, and root reads any file; the runs that must
// meet the permission bits therefore run as the user nobody.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ox.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class UnreadableHostFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.WriteHostConfig({{"IAMToken", "Bearer kept.secret.token"},
                           {"IAMRefreshToken", "refresh-kept"},
                           {"CloudType", "public"},
                           {"Unknown", {{"kept", true}}}});
    content_ = Read();
    // The directory can be searched by anyone, the file read by its owner only.
    fs::permissions(home_.dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) {
      ::chmod(home_.ConfigFile().c_str(), 0600);
      options_.uid = 65534;  // nobody: not the file's owner
    } else {
      ::chmod(home_.ConfigFile().c_str(), 0);
    }
    for (const auto& [k, v] : home_.env()) options_.env.emplace(k, v);
  }

  std::string Read() const {
    std::ifstream in(home_.ConfigFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::ProcessResult Run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{e2e::CliProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options_);
  }

  e2e::OxHome home_;
  testsupport::ProcessOptions options_;
  std::string content_;
};

TEST_F(UnreadableHostFile, EndsTheRunWithTheConfigurationErrorAndLeavesTheFileAlone) {
  const std::string error = "configuration error: open " + home_.ConfigFile().string() + ": permission denied\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;  // empty: nothing on standard output
    std::string err;
  };
  // The commands need the login, which the file holds; help, the version
  // and the metadata do not need the file at all.
  const Case cases[] = {
      {{"gateways"}, 2, "", error},
      {{"help"}, 2, "", error},
      {{}, 0, "NAME:\n", ""},
      {{"gateways", "-h"}, 0, "NAME:\n", ""},
      {{"--version"}, 0, "skyloom ox version 0.3.0\n", ""},
      {{"SendMetadata"}, 0, "{\"Name\":\"ox-cli\",", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = Run(c.args);
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    if (!c.out_start.empty()) {
      EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
    }
    // Nothing rewritten, nothing kept beside it, no temporary file, no
    // Cloud Foundry or plug-in directory.
    EXPECT_EQ(Read(), content_);
    EXPECT_EQ(Entries(home_.dir()), std::vector<std::string>{"config.json"});
    struct stat st {};
    ASSERT_EQ(::stat(home_.ConfigFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, ::geteuid() == 0 ? 0600u : 0u);
  }
}

// A host file nested deeper than the reader takes may be valid JSON: the run
// ends with the configuration error naming the file, and the file, with the
// login in it, is neither rewritten nor copied aside as damaged.
TEST(DeeplyNestedHostFile, EndsTheRunWithTheReasonAndKeepsTheLogin) {
  e2e::OxHome home;
  nlohmann::ordered_json deep = nlohmann::ordered_json::array();
  for (int i = 0; i < 130; ++i) deep = nlohmann::ordered_json::array({deep});
  home.WriteHostConfig({{"IAMToken", "Bearer kept.secret.token"},
                        {"IAMRefreshToken", "refresh-kept"},
                        {"CloudType", "public"},
                        {"Deep", deep}});
  std::ifstream in(home.ConfigFile(), std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(in), {});
  const auto r = home.Run({"gateways"});
  EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "configuration error: read " + home.ConfigFile().string() +
                       ": invalid JSON: nesting deeper than 128 levels\n");
  std::ifstream again(home.ConfigFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), before);
  EXPECT_EQ(Entries(home.dir()), std::vector<std::string>{"config.json"});
}

}  // namespace
