/*
 * Checks how the configuration folder and the paths below it follow from environment variables and
 * from which folders exist, and how settings that have a current and a legacy variable name are
 * read. The ConfigDirTest cases run against a temporary home folder, with HOME pointing at it and
 * the overriding variables unset; they then change variables or folders and compare the computed
 * paths. Variables belong to the whole process, so these cases change them through a ScopedEnv,
 * which puts the old values back when it is destroyed. The other tests cover setting lookup,
 * version text and the Windows home rule, the last through a lookup function that replaces the
 * real environment.
 */
#include "sdk/configuration/config_helpers/config_helpers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "sdk/ceruvex/env.h"
#include "sdk/common/file_helpers/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace sdk;

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  // Only the first call for a name records the old value. SetUp unsets SKYLOOM_HOME and a test may
  // then set it twice more; the destructor still restores what was there before SetUp.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The value is copied before the change below, since setenv may invalidate the pointer
      // getenv gave. A null pointer becomes nullopt, which keeps an unset variable apart from an
      // empty one.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : saved_) {
      if (v) {
        ::setenv(k.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(k.c_str());
      }
    }
  }

 private:
  // Maps each changed name to its value before the first change; nullopt means it was unset and
  // must be unset again.
  std::map<std::string, std::optional<std::string>> saved_;
};

class ConfigDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folders.
    home_ = fs::temp_directory_path() / ("ox-home-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    env_.Set("HOME", home_.string());
    // A value inherited from the developer's shell would take precedence over HOME and send the
    // lookups outside the temporary folder.
    for (const char* n : {"SKYLOOM_CONFIG_HOME", "SKYLOOM_HOME", "CERUVEX_HOME"}) env_.Set(n, std::nullopt);
  }
  void TearDown() override { fs::remove_all(home_); }

  fs::path home_;
  ScopedEnv env_;
};

TEST_F(ConfigDirTest, DirectoryChoice) {
  struct Case {
    const char* name;
    // These three flags describe what is put in the home folder before the lookup; new_is_file
    // matters only when make_new is set.
    bool make_new;
    bool make_old;
    bool new_is_file;
    const char* want;  // relative to home
  };
  const Case cases[] = {
      {"neither exists: legacy name", false, false, false, ".ceruvex"},
      {"only legacy exists", false, true, false, ".ceruvex"},
      {"both exist: current name", true, true, false, ".skyloom"},
      {"only current exists", true, false, false, ".skyloom"},
      {"a plain file named .skyloom counts", true, false, true, ".skyloom"},
  };
  for (const auto& c : cases) {
    // All rows share one home folder, so what the previous row made has to go first. remove_all
    // deletes a plain file as well as a folder and accepts a missing path.
    fs::remove_all(home_ / ".skyloom");
    fs::remove_all(home_ / ".ceruvex");
    if (c.make_new) {
      if (c.new_is_file) {
        std::ofstream(home_ / ".skyloom") << "x";
      } else {
        fs::create_directory(home_ / ".skyloom");
      }
    }
    if (c.make_old) fs::create_directory(home_ / ".ceruvex");
    EXPECT_EQ(config_helpers::ConfigDir(), (home_ / c.want).string()) << c.name;
  }
}

TEST_F(ConfigDirTest, EnvironmentOverrides) {
  env_.Set("SKYLOOM_CONFIG_HOME", "/tmp/some//dir/");
  EXPECT_EQ(config_helpers::ConfigDir(), "/tmp/some//dir/");  // exactly as given
  // Paths built on the override are normalised, unlike the folder itself: the double slash and the
  // trailing slash are gone once config.json is appended.
  EXPECT_EQ(config_helpers::ConfigFilePath(), "/tmp/some/dir/config.json");
  EXPECT_EQ(config_helpers::CFConfigFilePath(), "/tmp/some/dir/.cf/config.json");
  EXPECT_EQ(config_helpers::PluginDir("ox-cli"), "/tmp/some/dir/plugins/ox-cli");
  env_.Set("SKYLOOM_CONFIG_HOME", std::nullopt);

  // No CERUVEX_ twin for the directory itself; CERUVEX_HOME moves its parent.
  env_.Set("CERUVEX_CONFIG_HOME", "/nowhere");
  const fs::path other = home_ / "other";
  fs::create_directories(other / ".skyloom");
  env_.Set("CERUVEX_HOME", other.string());
  EXPECT_EQ(config_helpers::ConfigDir(), (other / ".skyloom").string());
  // The folder "third" is never created, so it holds no .skyloom and the legacy name is expected.
  // The .skyloom under "other" must not be picked: the parent is settled first, and only then the
  // name inside it.
  env_.Set("SKYLOOM_HOME", (home_ / "third").string());
  EXPECT_EQ(config_helpers::ConfigDir(), (home_ / "third" / ".ceruvex").string());
  env_.Set("CERUVEX_CONFIG_HOME", std::nullopt);
}

TEST_F(ConfigDirTest, SkyloomHomeWinsOverTheRealHomeAndItsLegacyTwin) {
  // All three candidate homes get a .skyloom folder, so the result shows which home was chosen and
  // not merely which one had the folder.
  fs::create_directories(home_ / ".skyloom");
  const fs::path chosen = home_ / "chosen";
  const fs::path legacy = home_ / "legacy";
  fs::create_directories(chosen / ".skyloom");
  fs::create_directories(legacy / ".skyloom");
  env_.Set("SKYLOOM_HOME", chosen.string());
  env_.Set("CERUVEX_HOME", legacy.string());
  EXPECT_EQ(config_helpers::ConfigDir(), (chosen / ".skyloom").string());
  EXPECT_EQ(config_helpers::ConfigFilePath(), (chosen / ".skyloom" / "config.json").string());
  EXPECT_EQ(config_helpers::CFConfigDir(), (chosen / ".skyloom" / ".cf").string());
  EXPECT_EQ(config_helpers::PluginRepoDir(), (chosen / ".skyloom" / "plugins").string());
  // Empty counts as unset: CERUVEX_HOME is next.
  env_.Set("SKYLOOM_HOME", "");
  EXPECT_EQ(config_helpers::ConfigDir(), (legacy / ".skyloom").string());
  // Computed afresh at every call.
  fs::remove_all(legacy / ".skyloom");
  EXPECT_EQ(config_helpers::ConfigDir(), (legacy / ".ceruvex").string());
}

TEST_F(ConfigDirTest, HomeFromTheEnvironmentElseThePasswordDatabase) {
  EXPECT_EQ(config_helpers::UserHomeDir(), home_.string());
  struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  // Runs once with HOME empty and once with it unset; both must lead to the password database
  // entry.
  for (const std::optional<std::string>& home : {std::optional<std::string>(""), std::optional<std::string>()}) {
    env_.Set("HOME", home);
    EXPECT_EQ(config_helpers::UserHomeDir(), pw->pw_dir);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The folder name is left open because it depends on what the real home holds.
    EXPECT_EQ(config_helpers::ConfigDir().rfind(std::string(pw->pw_dir), 0), 0u);
  }
}

TEST_F(ConfigDirTest, RelativeHomeGivesRelativePaths) {
  env_.Set("SKYLOOM_HOME", "");
  env_.Set("HOME", "");
  // HOME empty falls back to the password database; force the relative case through SKYLOOM_HOME="." instead.
  env_.Set("SKYLOOM_HOME", ".");
  // The leading "./" is dropped from the joined path. The legacy name is expected because the
  // working folder is taken to hold no .skyloom.
  EXPECT_EQ(config_helpers::ConfigFilePath(), ".ceruvex/config.json");
}

TEST_F(ConfigDirTest, FileExistsForFilesAndDirectoriesOnly) {
  std::ofstream(home_ / "file") << "x";
  fs::create_directory(home_ / "dir");
  struct Case {
    std::string path;
    bool want;
  };
  const Case cases[] = {
      {(home_ / "file").string(), true},
      {(home_ / "dir").string(), true},
      {(home_ / "dir/").string(), true},
      {(home_ / "missing").string(), false},
      {(home_ / "file/below").string(), false},  // not a directory
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(file_helpers::FileExists(c.path), c.want) << c.path;
}

TEST(EnvTest, FirstNonEmptyNameWins) {
  ScopedEnv env;
  env.Set("SKYLOOM_TRACE", "a");
  env.Set("CERUVEX_TRACE", "b");
  EXPECT_EQ(ceruvex::EnvTrace.Get(), "a");
  env.Set("SKYLOOM_TRACE", "");
  env.Set("CERUVEX_TRACE", "true");
  EXPECT_EQ(ceruvex::EnvTrace.Get(), "true");
  env.Set("CERUVEX_TRACE", std::nullopt);
  EXPECT_EQ(ceruvex::EnvTrace.Get(), "");
  ASSERT_EQ(ceruvex::EnvColor.Set("false"), nullptr);
  EXPECT_STREQ(std::getenv("SKYLOOM_COLOR"), "false");
  EXPECT_STREQ(std::getenv("CERUVEX_COLOR"), "false");
  env.Set("SKYLOOM_COLOR", std::nullopt);
  env.Set("CERUVEX_COLOR", std::nullopt);
}

// The environment wins over the host file: a non-empty value (the first of
// the names) for a text setting, a value the reader takes for any other; the
// host file is asked only when the environment gives nothing.
TEST(EnvTest, EnvironmentWinsOverTheHostFile) {
  // The order of the names is their priority: the current one is tried before the legacy one.
  const ceruvex::Env setting("OX_TEST_SETTING", "OX_TEST_SETTING_LEGACY");
  const auto number = [](const std::string& v) -> std::optional<int> {
    // Refusing empty text and anything but digits up front keeps std::stoi from throwing on values
    // such as "x"; the refusal is reported as nullopt.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(v);
  };
  struct Case {
    std::optional<std::string> current, legacy;
    std::string text;  // what the text form gives with "file" in the host file
    int parsed;        // what the number form gives with 7 in the host file
    bool host_asked;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "file", 7, true},
      {"", "", "file", 7, true},
      {"12", std::nullopt, "12", 12, false},
      {"", "34", "34", 34, false},
      {"12", "34", "12", 12, false},
      {"x", "34", "x", 7, true},  // the first non-empty value is read, and the reader refuses it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current.value_or("(unset)") + " / " + c.legacy.value_or("(unset)"));
    // Created inside the loop, so each row's variables are restored before the next row sets its
    // own.
    ScopedEnv env;
    env.Set("OX_TEST_SETTING", c.current);
    env.Set("OX_TEST_SETTING_LEGACY", c.legacy);
    int asked = 0;
    // The comma expression counts the call and then yields the value, so asked shows whether the
    // host file was consulted.
    EXPECT_EQ(ceruvex::EnvWins(setting, [&] { return ++asked, std::string("file"); }), c.text);
    // No row sets a variable to "file", so that text can only have come from the host callback.
    // host_asked cannot serve here: for "x" the text form takes the variable while the number form
    // falls back to 7.
    EXPECT_EQ(asked, c.text == "file" ? 1 : 0);
    asked = 0;
    EXPECT_EQ(ceruvex::EnvWins(setting, [&] { return ++asked, 7; }, number), c.parsed);
    EXPECT_EQ(asked, c.host_asked ? 1 : 0);
  }
}

TEST(VersionTest, TextForm) {
  EXPECT_EQ(ceruvex::Version.String(), "0.3.0");
  // Only the all-zero version gives empty text; zeros after a non-zero major number are printed.
  EXPECT_EQ((ceruvex::VersionType{0, 0, 0}).String(), "");
  EXPECT_EQ((ceruvex::VersionType{1, 0, 0}).String(), "1.0.0");
}

TEST(HomeDirTest, WindowsRule) {
  auto lookup = [](std::map<std::string, std::string> m) {
    // The map is captured by value because the returned function outlives the parameter m. A
    // missing name gives an empty string, the same as an empty variable.
    return [m](const char* n) {
      auto it = m.find(n);
      return it == m.end() ? std::string() : it->second;
    };
  };
  EXPECT_EQ(config_helpers::WindowsUserHomeDir(lookup({{"HOMEDRIVE", "C:"}, {"HOMEPATH", "\\Users\\a"}})),
            "C:\\Users\\a");
  // USERPROFILE counts only when drive and path joined are empty. Here they give "C:", so D:\p is
  // ignored even though HOMEPATH is missing.
  EXPECT_EQ(config_helpers::WindowsUserHomeDir(lookup({{"HOMEDRIVE", "C:"}, {"USERPROFILE", "D:\\p"}})), "C:");
  EXPECT_EQ(config_helpers::WindowsUserHomeDir(lookup({{"USERPROFILE", "D:\\p"}})), "D:\\p");
  EXPECT_EQ(config_helpers::WindowsUserHomeDir(lookup({})), "");
}

}  // namespace
