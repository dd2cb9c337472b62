#include "sdk/configuration/persistor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "base/json_reader.h"
#include "sdk/configuration/file_io.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using sdk::configuration::DataInterface;
using sdk::configuration::DiskPersistor;

// A record holding one JSON object as text; decoding fails for anything else.
class Doc : public DataInterface {
 public:
  explicit Doc(std::string text = "{}") : text(std::move(text)) {}
  base::Result<std::string> Marshal() override { return text; }
  base::ErrorPtr Unmarshal(std::string_view bytes) override {
    auto v = base::json::Parse(bytes);
    if (!v) return v.error();
    if (!v->is_object()) return base::MakeError("not an object");
    text = std::string(bytes);
    return nullptr;
  }
  std::string text;
};

TEST(DiskPersistor, MissingFileIsCreatedOwnerOnlyInCreatedDirectories) {
  TempDir tmp;
  const std::string path = tmp / "a/b/config.json";
  DiskPersistor p(path);
  EXPECT_FALSE(p.Exists());
  Doc d(R"({"k": 1})");
  bool recovered = false;
  EXPECT_EQ(p.Load(d, &recovered), nullptr);
  EXPECT_TRUE(recovered);
  EXPECT_EQ(ReadFile(path), R"({"k": 1})");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode(tmp / "a"), 0700u);
  EXPECT_EQ(Mode(tmp / "a/b"), 0700u);
  EXPECT_TRUE(p.Exists());
  EXPECT_EQ(Entries(tmp / "a/b"), std::vector<std::string>{"config.json"});
}

TEST(DiskPersistor, LoadRecoveryKeepsDamagedContentBesideTheFile) {
  struct Case {
    const char* name;
    std::string content;
    bool kept;  // a copy is kept as config.json.damaged
  };
  const Case cases[] = {
      {"not JSON", "{\"IAMToken\": \"bearer secret\"", true},
      {"top level is a list", "[1, 2]", true},
      {"top level is text", "\"x\"", true},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "config.json";
    WriteFile(path, c.content);
    ::chmod(path.c_str(), 0640);
    // An older copy is replaced, and the copy is owner-only whatever the old one was.
    WriteFile(path + ".damaged", "older damage");
    ::chmod((path + ".damaged").c_str(), 0644);

    Doc d(R"({"fresh": true})");
    bool recovered = false;
    EXPECT_EQ(DiskPersistor(path).Load(d, &recovered), nullptr);
    EXPECT_TRUE(recovered);
    EXPECT_EQ(ReadFile(path), R"({"fresh": true})");
    EXPECT_EQ(Mode(path), 0640u) << "the rewritten file keeps its mode";
    if (c.kept) {
      EXPECT_EQ(ReadFile(path + ".damaged"), c.content);
      EXPECT_EQ(Mode(path + ".damaged"), 0600u);
    } else {
      EXPECT_EQ(ReadFile(path + ".damaged"), "older damage");
    }
  }
}

TEST(DiskPersistor, DamagedFileIsNotRewrittenWhenItsCopyCannotBeKept) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, "{broken");
  // A non-empty directory where the copy would go.
  WriteFile(tmp / "config.json.damaged/inside", "x");
  Doc d;
  auto err = DiskPersistor(path).Load(d);
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("could not keep a copy of the damaged file " + path), std::string::npos)
      << err->Message();
  EXPECT_EQ(ReadFile(path), "{broken");
}

TEST(DiskPersistor, ValidFileIsReadAndLeftAlone) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  WriteFile(path, R"({"a":1})");
  ::chmod(path.c_str(), 0644);
  struct stat before {};
  ::stat(path.c_str(), &before);
  Doc d;
  bool recovered = true;
  EXPECT_EQ(DiskPersistor(path).Load(d, &recovered), nullptr);
  EXPECT_FALSE(recovered);
  EXPECT_EQ(d.text, R"({"a":1})");
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Mode(path), 0644u);
}

// A file nested deeper than the reader takes may be valid JSON: it is
// refused with the reason and left as it is, not rewritten as damaged.
TEST(DiskPersistor, FileNestedTooDeeplyIsRefusedAndLeftAlone) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string deep = "{\"IAMToken\":\"t\",\"Deep\":" + std::string(base::json::kMaxDepth + 2, '[') +
                           std::string(base::json::kMaxDepth + 2, ']') + "}";
  WriteFile(path, deep);
  Doc d;
  bool recovered = true;
  const auto err = DiskPersistor(path).Load(d, &recovered);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(base::Is<base::json::TooDeepError>(err));
  EXPECT_EQ(err->Message(), "read " + path + ": invalid JSON: nesting deeper than " +
                                std::to_string(base::json::kMaxDepth) + " levels");
  EXPECT_FALSE(recovered);
  EXPECT_EQ(ReadFile(path), deep);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST(DiskPersistor, ParentThatIsAFileFailsTheRewriteWithoutPermissionError) {
  TempDir tmp;
  WriteFile(tmp / "plain", "I am a file");
  const std::string path = tmp / "plain/cfg/config.json";
  Doc d;
  auto err = DiskPersistor(path).Load(d);
  ASSERT_NE(err, nullptr);
  EXPECT_FALSE(sdk::configuration::IsPermissionError(err));
  EXPECT_EQ(err->Message(), "write " + path + ": not a directory");
  EXPECT_EQ(ReadFile(tmp / "plain"), "I am a file");
}

TEST(DiskPersistor, SaveThroughASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
  TempDir tmp;
  WriteFile(tmp / "real/config.json", "{}");
  ::chmod((tmp / "real/config.json").c_str(), 0640);
  fs::create_symlink(tmp / "real/config.json", tmp.path() / "config.json");
  Doc d(R"({"new": 1})");
  EXPECT_EQ(DiskPersistor(tmp / "config.json").Save(d), nullptr);
  EXPECT_TRUE(fs::is_symlink(tmp.path() / "config.json"));
  EXPECT_EQ(ReadFile(tmp / "real/config.json"), R"({"new": 1})");
  EXPECT_EQ(Mode(tmp / "real/config.json"), 0640u);
}

TEST(DiskPersistor, PermissionDeniedFileIsLeftUntouched) {
  struct Case {
    const char* name;
    const char* locked;  // what gets mode 000
  };
  for (const auto& c : {Case{"file not readable", "cfg/config.json"}, Case{"directory not searchable", "cfg"}}) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string path = tmp / "cfg/config.json";
    const std::string content = R"({"IAMToken": "bearer keep-me"})";
    WriteFile(path, content);
    base::ErrorPtr err;
    {
      ::chmod((tmp / c.locked).c_str(), 0);
      ScopedNoDacOverride no_override;
      const int probe = ::open(path.c_str(), O_RDONLY);
      if (probe >= 0) {
        ::close(probe);
        ::chmod((tmp / c.locked).c_str(), 0700);
        GTEST_SKIP() << "file permissions are not enforced for this user";
      }
      Doc d(R"({"replacement": true})");
      err = DiskPersistor(path).Load(d);
      EXPECT_EQ(d.text, R"({"replacement": true})") << "the record keeps what it held";
    }
    ::chmod((tmp / c.locked).c_str(), 0700);
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(sdk::configuration::IsPermissionError(err));
    EXPECT_EQ(err->Message(), "open " + path + ": permission denied");
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_EQ(Entries(tmp / "cfg"), std::vector<std::string>{"config.json"});
  }
}

// A child saving in a tight loop is killed at random moments: every time the
// file holds one complete version, never a mix or a truncated one.
TEST(DiskPersistor, KillDuringSaveLeavesOldOrNewContent) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string a = "{\"v\": \"" + std::string(256 * 1024, 'a') + "\"}";
  const std::string b = "{\"v\": \"" + std::string(300 * 1024, 'b') + "\"}";
  Doc first(a);
  ASSERT_EQ(DiskPersistor(path).Save(first), nullptr);

  std::mt19937 rng(12345);
  // A save (write, flush to disk, rename) takes some tens of milliseconds here.
  std::uniform_int_distribution<int> delay_us(0, 100000);
  int changes = 0;
  std::string last = a;
  for (int round = 0; round < 50; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DiskPersistor p(path);
      Doc next_a(a);
      Doc next_b(b);
      for (unsigned i = 0;; ++i) (void)p.Save(i % 2 == 0 ? (last == a ? next_b : next_a) : (last == a ? next_a : next_b));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = ReadFile(path);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_TRUE(base::json::Parse(now).ok());
    if (now != last) ++changes;
    last = now;
  }
  // The child did get to replace the file in many rounds.
  EXPECT_GT(changes, 3);
  // Whatever a killed save left behind is a temporary file, never the file itself.
  for (const auto& name : Entries(tmp.path())) {
    EXPECT_TRUE(name == "config.json" || name.rfind(".config.json.tmp-", 0) == 0) << name;
  }
}

}  // namespace
