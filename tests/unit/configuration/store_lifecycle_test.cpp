/*
 * Checks when a configuration store reads and writes its two files, and how signals are held back
 * while a file is being replaced. The store tests mostly run on in-memory persistors that count
 * loads and saves and can be told to fail, with a recorder collecting what reaches the error
 * handler; one uses real files with permissions removed. The signal tests share global counters
 * written by handlers, so a handler has to be installed before signals are sent and the sender
 * stopped before the former action returns.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "base/signals_held.h"
#include "sdk/configuration/core_config/repository.h"
#include "sdk/configuration/file_io.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using namespace sdk;

// An in-memory file with switchable failures, counting loads and saves.
class FakePersistor : public configuration::Persistor {
 public:
  // Empty content stands for a file that does not exist.
  bool Exists() override { return !content.empty(); }
  base::ErrorPtr Load(configuration::DataInterface& data, bool* recovered) override {
    if (recovered) *recovered = false;
    ++loads;
    // The delay keeps the first load running while the other reader threads arrive, so a store
    // that let two of them load would be caught by the count. The count is raised before the error
    // check, so failed loads are included.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (load_error) return load_error;
    return data.Unmarshal(content);
  }
  base::ErrorPtr Save(configuration::DataInterface& data) override {
    ++saves;
    // A failed save is counted but leaves content as it was.
    if (save_error) return save_error;
    content = *data.Marshal();
    return nullptr;
  }

  std::string content;
  base::ErrorPtr load_error;
  base::ErrorPtr save_error;
  // Atomic because whichever reader thread comes first may run the load.
  std::atomic<int> loads{0};
  std::atomic<int> saves{0};
};

// The handler holds a pointer to this object, so a Recorder has to outlive the store it is given
// to; the tests declare it first. The list has no lock of its own.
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
  // The Cloud Foundry persistor comes first and the host persistor second; swapped, the load
  // counts below would be checked against the wrong half.
  auto store = core_config::NewCoreConfigFromPersistor(cf, host, rec.Handler());
  EXPECT_EQ(host->loads, 0) << "nothing is read at creation";

  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i) {
    // Threads only count mismatches, and the test checks the total after joining them. A reader
    // let through before the load had finished would see an empty locale and be counted.
    readers.emplace_back([&] {
      if (store->Locale() != "ja_JP") ++wrong;
      if (!store->IsLoggedIn()) ++wrong;
    });
  }
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(host->loads, 1);
  EXPECT_EQ(cf->loads, 0) << "the Cloud Foundry half is not needed while the host has a token";
  // Called only for its effect: the first access to this half triggers its load.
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
  // Both reads meet the same failed load. They give empty values, yet there is one load and one
  // reported error, so the failure is remembered rather than tried again on each access.
  EXPECT_EQ(store->Locale(), "");
  EXPECT_EQ(store->Trace(), "");
  EXPECT_EQ(host->loads, 1);
  EXPECT_EQ(rec.errors, std::vector<std::string>{"disk on fire"});

  // A failed save: the handler hears of it, the change stays in memory.
  host->save_error = base::MakeError("disk full");
  // save_error stays set, so each of the two setters reports "disk full". Together with the single
  // load error that makes the three entries expected at the end.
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
    // Without this, root would read the file despite mode 000. It is declared before the store, so
    // the store is also destroyed while permissions still apply.
    ScopedNoDacOverride no_override;
    // Opening the file directly shows whether permissions really bind this user. If the open
    // succeeds, the test would prove nothing and is skipped.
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
  // One error comes from the failed load and one from each of the two setters, all naming the open
  // that was denied.
  ASSERT_EQ(rec.errors.size(), 3u);
  for (const auto& e : rec.errors) EXPECT_EQ(e, "open " + path + ": permission denied");
  // SetLocale also writes the Cloud Foundry file, which was readable.
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"cf.json", "config.json"}));
}

// ---- Signals held while a file is replaced ------------------------------

volatile std::sig_atomic_t g_signals_delivered = 0;
// Touches nothing but a volatile sig_atomic_t, which a handler may write at any moment.
void CountSignalDelivery(int) { g_signals_delivered = g_signals_delivered + 1; }

// Installs CountSignalDelivery for one signal and puts the former action back.
class HeldSignalCounter {
 public:
  // With no flags set, the handler stays installed after a delivery and interrupted system calls
  // are not restarted automatically. The counter is zeroed here, so each instance counts from its
  // own start.
  HeldSignalCounter(int signal_number, void (*handler)(int)) : signal_(signal_number) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signal_, &sa, &previous_);
    g_signals_delivered = 0;
  }
  ~HeldSignalCounter() { ::sigaction(signal_, &previous_, nullptr); }

 private:
  int signal_;
  struct sigaction previous_ {};
};

TEST(SignalsHeld, AnEndingSignalWaitsForTheScopeAndNestedScopesRestoreTheirMask) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(s));
    HeldSignalCounter counter(s, CountSignalDelivery);
    {
      const base::SignalsHeld outer;
      {
        const base::SignalsHeld inner;
        ::raise(s);
        // An unblocked signal would have been handled before raise returned, so zero here means it
        // is pending.
        EXPECT_EQ(g_signals_delivered, 0);
      }
      EXPECT_EQ(g_signals_delivered, 0) << "the outer scope still holds it";
    }
    // Leaving the outer scope restores the mask, and the pending signal is delivered before the
    // next statement runs.
    EXPECT_EQ(g_signals_delivered, 1);
  }
  // A signal the thread blocked before stays blocked after.
  sigset_t term, now;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // SIGTERM is blocked before the scope is entered. A scope that simply unblocked its signals on
  // leaving, instead of restoring the mask it found, would fail the check below.
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, nullptr), 0);
  { const base::SignalsHeld held; }
  ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_EQ(sigismember(&now, SIGTERM), 1);
  ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
}

// The temporary file of an atomic write, seen from a signal handler: the
// directory's entries read with the system call itself, which may be used
// there.
int g_signals_dir_fd = -1;
// Set once and not cleared by the handler, so a single sighting during the run is enough to fail
// the test.
volatile std::sig_atomic_t g_signals_seen_temporary = 0;
void LookForTemporaryFilesFromHandler(int) {
  g_signals_delivered = g_signals_delivered + 1;
  char buf[4096];
  ::lseek(g_signals_dir_fd, 0, SEEK_SET);
  // Each call fills the buffer with as many entries as fit and returns their size in bytes, or 0
  // at the end. The rewind above is needed because the descriptor keeps its position between
  // deliveries.
  for (long n; (n = ::syscall(SYS_getdents64, g_signals_dir_fd, buf, sizeof buf)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buf + at);
      if (std::strstr(d->d_name, ".tmp-") != nullptr) g_signals_seen_temporary = 1;
      // Entries vary in length, so each one's own record length leads to the next.
      at += d->d_reclen;
    }
  }
}

// Signals sent over and over while the host file is replaced again and
// again: none is taken while a temporary file exists.
TEST(SignalsHeld, NoSignalIsTakenWhileAFileIsBeingReplaced) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ox-signals-held-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Opened before the handler is installed, since the handler reads this descriptor.
  g_signals_dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(g_signals_dir_fd, 0);
  g_signals_seen_temporary = 0;
  HeldSignalCounter counter(SIGHUP, LookForTemporaryFilesFromHandler);
  // Signals are aimed at the writing thread itself; sent to the whole process, they could be taken
  // by the sender thread and miss the point.
  const pthread_t writer = ::pthread_self();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    while (!done.load()) {
      ::pthread_kill(writer, SIGHUP);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  const std::string data(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(configuration::WriteFileAtomic((dir / "config.json").string(), data), nullptr);
  }
  done.store(true);
  // The sender must have stopped before counter goes out of scope, because a SIGHUP arriving under
  // the default action would end the process.
  sender.join();
  ::close(g_signals_dir_fd);
  std::filesystem::remove_all(dir);
  // Without a delivery the handler would never have looked, and the next check would pass for no
  // reason.
  EXPECT_GT(g_signals_delivered, 0) << "signals were taken during the run";
  EXPECT_EQ(g_signals_seen_temporary, 0);
}

}  // namespace
