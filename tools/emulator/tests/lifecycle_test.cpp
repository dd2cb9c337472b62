// Starting and stopping the emulator as a test fixture does: ephemeral
// port, base URL on the first line, clean exit on SIGTERM and SIGINT, and
// nothing bound but loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "support/emulator.h"
#include "support/process.h"
#include "test_helpers.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A second for a start or a stop; a sanitizer build pays several hundred
// milliseconds of its own for loading and for the leak check at exit.
#ifdef __SANITIZE_ADDRESS__
constexpr long long kBudgetMs = 3000;
#else
// These tests run the real emulator as a child process and judge it by what a caller can see: its
// first output line, its exit status, its sockets and its answers over HTTP. Constructing an
// e2e::Emulator starts one and Stop sends it a signal and hands back the exit status, so a test
// that needs a second start builds a second object. The cases that expect a refusal go through
// RunProcess instead, because no base URL is printed there. SocketInodes and Listeners read /proc,
// which ties the socket check to Linux.
constexpr long long kBudgetMs = 1000;
#endif

// The socket inodes a process holds.
std::set<std::string> SocketInodes(pid_t pid) {
  // An inode is the key that joins a process's descriptors to the kernel's socket tables;
  // Listeners does that join.
  std::set<std::string> inodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    // The error code keeps a descriptor that closes between the listing and this read from
    // throwing; such an entry is skipped.
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    // A socket's link reads like socket:[12345]. The prefix takes 8 characters and the bracket 1,
    // so of these 14 characters substr(8, 5) leaves 12345.
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

struct Listener {
  std::string local;  // hex address:port as the kernel lists it
  std::string table;  // tcp or tcp6
};

// The listening TCP sockets among the given inodes.
std::vector<Listener> Listeners(pid_t pid, const std::set<std::string>& inodes) {
  // The tables under /proc/<pid>/net cover the whole network namespace, so other processes'
  // sockets are in them too; the inode filter narrows the result to this process.
  std::vector<Listener> out;
  for (const std::string table : {"tcp", "tcp6"}) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      // The two queue sizes share one token, as do the timer and its expiry, so the inode is the
      // tenth field.
      std::istringstream fields(line);
      std::string sl, local, remote, state, queues, timer, retr, uid, timeout, inode;
      fields >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      // 0A is the kernel's hex code for the LISTEN state; connected sockets of the same process
      // are passed over.
      if (state == "0A" && inodes.count(inode) != 0) out.push_back({local, table});
    }
  }
  return out;
}

TEST(EmulatorLifecycle, StartsAndStopsWellUnderASecond) {
  e2e::Emulator emu;
  const auto start_ms = std::chrono::duration_cast<milliseconds>(emu.startup_time()).count();
  EXPECT_TRUE(std::regex_match(emu.base_url(), std::regex(R"(http://127\.0\.0\.1:[0-9]+)"))) << emu.base_url();
  EXPECT_GT(emu.port(), 0);
  EXPECT_EQ(emu.Call("GET", "/_emulator/health").status, 200);

  const auto before_stop = Clock::now();
  EXPECT_EQ(emu.Stop(SIGTERM), 0);
  const auto stop_ms = std::chrono::duration_cast<milliseconds>(Clock::now() - before_stop).count();
  std::printf("ox-emulator start-up %lld ms, stop %lld ms\n", static_cast<long long>(start_ms),
              static_cast<long long>(stop_ms));
  // The properties go into the test report, so that the timings can be read there even when the
  // test passes.
  RecordProperty("startup_ms", static_cast<int>(start_ms));
  RecordProperty("stop_ms", static_cast<int>(stop_ms));
  EXPECT_LT(start_ms, kBudgetMs);
  EXPECT_LT(stop_ms, kBudgetMs);
}

TEST(EmulatorLifecycle, EachStopSignalEndsItWithStatusZero) {
  // A stopped emulator cannot be signalled again, so each signal gets a fresh one.
  for (const int sig : {SIGTERM, SIGINT}) {
    e2e::Emulator emu;
    EXPECT_EQ(emu.Stop(sig), 0) << "signal " << sig;
  }
}

TEST(EmulatorLifecycle, ListensOnLoopbackOnlyOnThePrintedPort) {
  e2e::Emulator emu;
  const auto listeners = Listeners(emu.pid(), SocketInodes(emu.pid()));
  // Fatal on purpose, since the checks below index the first element.
  ASSERT_EQ(listeners.size(), 1u);
  char expected[32];
  std::snprintf(expected, sizeof expected, "0100007F:%04X", emu.port());
  EXPECT_EQ(listeners[0].table, "tcp");
  EXPECT_EQ(listeners[0].local, expected);
}

TEST(EmulatorLifecycle, StopsPromptlyWhileARequestIsHeldByAStall) {
  e2e::Emulator emu;
  emu.QueueFault({{"kind", "stall"}, {"path", "/v1/"}});
  // The call blocks while the fault holds it, hence the extra thread. Its 20 second timeout lies
  // far above the stop budget, so a stop that waited for the client would be noticed. The future
  // is declared after emu and is destroyed first, which joins the thread while the emulator object
  // still exists, even when the assertion below returns early.
  auto pending = std::async(std::launch::async, [&] {
    return emu.Call("GET", "/v1/locations?version=2020-03-31", "", {}, milliseconds(20000));
  });
  // Wait until the emulator has the request in hand.
  for (int i = 0; i < 200 && emu.Requests().empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_EQ(emu.Requests().size(), 1u);

  const auto before_stop = Clock::now();
  EXPECT_EQ(emu.Stop(SIGTERM), 0);
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - before_stop).count(), kBudgetMs);
  // Status 0 stands for a call that ended without any HTTP answer.
  EXPECT_EQ(pending.get().status, 0) << "the stalled request must never get an answer";
}

TEST(EmulatorLifecycle, RefusesBadCommandLines) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--port", "http"}, 2, "--port needs a number"},
      {{"--port", "70000"}, 2, "--port needs a number"},
      {{"--page-size", "0"}, 2, "--page-size needs a number"},
      {{"--listen", "0.0.0.0"}, 2, "unknown argument --listen"},
      {{"--cert", "/nonexistent.pem"}, 1, "--cert and --key go together"},
      {{"--cert", "/nonexistent.pem", "--key", "/nonexistent.key"}, 1, "cannot load the certificate"},
  };
  // Unusable arguments give status 2, while certificate options that parse but cannot be used give
  // 1.
  for (const auto& c : cases) {
    std::vector<std::string> argv = {OX_EMULATOR_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testsupport::ProcessOptions options;
    // Bounds the case in which the emulator accepts the arguments and keeps serving.
    options.timeout = milliseconds(10000);
    const auto r = testsupport::RunProcess(argv, options);
    EXPECT_EQ(r.exit_status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing may pose as a base URL";
  }
}

TEST(EmulatorLifecycle, ABusyPortIsAnErrorNotASecondServer) {
  e2e::Emulator first;
  testsupport::ProcessOptions options;
  options.timeout = milliseconds(10000);
  // The first emulator has to stay in scope here, as it is what holds the port.
  const auto r = testsupport::RunProcess({OX_EMULATOR_PATH, "--port", std::to_string(first.port())}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("cannot bind 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << r.err;
}

TEST(EmulatorLifecycle, AFixedPortIsUsedAsGiven) {
  // Declared outside the block so that the number outlives the probe that found it.
  int port = 0;
  {
    e2e::Emulator probe;  // an ephemeral port that is free again once this one stops
    port = probe.port();
  }
  e2e::Emulator emu(std::vector<std::string>{"--port", std::to_string(port)});
  EXPECT_EQ(emu.base_url(), "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(emu.Call("GET", "/_emulator/health").status, 200);
}

}  // namespace
