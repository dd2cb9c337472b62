#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sdk/configuration/core_config/repository.h"
#include "sdk/configuration/file_io.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

// An in-memory file with switchable failures, counting loads and saves.
class FakePersistor : public configuration::Persistor {
 public:
  bool Exists() override { return !content.empty(); }
  base::ErrorPtr Load(configuration::DataInterface& data, bool* recovered) override {
    if (recovered) *recovered = false;
    ++loads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (load_error) return load_error;
    return data.Unmarshal(content);
  }
  base::ErrorPtr Save(configuration::DataInterface& data) override {
    ++saves;
    if (save_error) return save_error;
    content = *data.Marshal();
    return nullptr;
  }

  std::string content;
  base::ErrorPtr load_error;
  base::ErrorPtr save_error;
  std::atomic<int> loads{0};
  std::atomic<int> saves{0};
};

struct Recorder {
  std::vector<std::string> errors;
  core_config::ErrorHandler Handler() {
    return [this](const base::ErrorPtr& err) { errors.push_back(base::MessageOf(err)); };
  }
};

TEST(StoreLifecycle, EachHalfLoadsOnceAtFirstUseEvenUnderConcurrentReaders) {
  auto host = std::make_shared<FakePersistor>();
  auto cf = std::make_shared<FakePersistor>();
  host->content = R"({"IAMToken":"bearer t","Locale":"ja_JP"})";
  cf->content = R"({"ConfigVersion":3})";
  Recorder rec;
  auto store = core_config::NewCoreConfigFromPersistor(cf, host, rec.Handler());
  EXPECT_EQ(host->loads, 0) << "nothing is read at creation";

  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i) {
    readers.emplace_back([&] {
      if (store->Locale() != "ja_JP") ++wrong;
      if (!store->IsLoggedIn()) ++wrong;
    });
  }
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(host->loads, 1);
  EXPECT_EQ(cf->loads, 0) << "the Cloud Foundry half is not needed while the host has a token";
  store->CFConfig().APIEndpoint();
  EXPECT_EQ(cf->loads, 1);
  EXPECT_TRUE(rec.errors.empty());
}

TEST(StoreLifecycle, FailuresGoToTheHandlerAndTheLoadIsNotRetried) {
  auto host = std::make_shared<FakePersistor>();
  auto cf = std::make_shared<FakePersistor>();
  host->load_error = base::MakeError("disk on fire");
  Recorder rec;
  auto store = core_config::NewCoreConfigFromPersistor(cf, host, rec.Handler());
  EXPECT_EQ(store->Locale(), "");
  EXPECT_EQ(store->Trace(), "");
  EXPECT_EQ(host->loads, 1);
  EXPECT_EQ(rec.errors, std::vector<std::string>{"disk on fire"});

  // A failed save: the handler hears of it, the change stays in memory.
  host->save_error = base::MakeError("disk full");
  store->SetHTTPTimeout(90);
  EXPECT_EQ(store->HTTPTimeout(), 90);
  store->SetIAMToken("bearer kept");
  EXPECT_EQ(store->IAMToken(), "bearer kept");
  EXPECT_EQ(rec.errors, (std::vector<std::string>{"disk on fire", "disk full", "disk full"}));
}

TEST(StoreLifecycle, AFileThatCouldNotBeReadIsNeverOverwritten) {
  TempDir tmp;
  const std::string path = tmp / "config.json";
  const std::string content = R"({"IAMToken":"bearer precious","IAMRefreshToken":"r"})";
  WriteFile(path, content);
  ::chmod(path.c_str(), 0);
  Recorder rec;
  {
    ScopedNoDacOverride no_override;
    const int probe = ::open(path.c_str(), O_RDONLY);
    if (probe >= 0) {
      ::close(probe);
      GTEST_SKIP() << "file permissions are not enforced for this user";
    }
    auto store = core_config::NewCoreConfigFromPersistor(
        std::make_shared<configuration::DiskPersistor>(tmp / "cf.json"),
        std::make_shared<configuration::DiskPersistor>(path), rec.Handler());
    EXPECT_EQ(store->IAMToken(), "");
    // The file is mode 000 but its directory is writable: a save could replace it.
    store->SetIAMToken("bearer other");
    store->SetLocale("en_US");
  }
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(ReadFile(path), content);
  ASSERT_EQ(rec.errors.size(), 3u);
  for (const auto& e : rec.errors) EXPECT_EQ(e, "open " + path + ": permission denied");
  // SetLocale also writes the Cloud Foundry file, which was readable.
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"cf.json", "config.json"}));
}

}  // namespace
