// Stopping transfers in flight: RequestAbort() from another thread or from
// the SIGINT handler ends a stalled request at once; while an abort is
// pending nothing new is sent.
#include "base/http/abort.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <utility>
#include <thread>

#include "base/http/transport.h"
#include "http/http_test_env.h"
#include "http/loopback_server.h"

namespace base::http {
namespace {

using httptest::KindOf;
using httptest::LoopbackServer;
using std::chrono::milliseconds;

class AbortTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearAbort(); }

  // Sends a request to a server that never answers, runs `trigger` on
  // another thread once the request has been waiting for `after`, and
  // returns the error kind and the seconds from the trigger to the end of
  // the request.
  std::pair<std::string, double> StallThen(const std::function<void()>& trigger, bool https = false,
                                           milliseconds after = milliseconds(300)) {
    LoopbackServer silent(nullptr, LoopbackServer::Mode::kSilent);
    const std::string url = (https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(silent.port()) + "/";
    std::chrono::steady_clock::time_point triggered;
    std::thread t([&] {
      std::this_thread::sleep_for(after);
      triggered = std::chrono::steady_clock::now();
      trigger();
    });
    Transport transport({.timeout = std::chrono::seconds(20)});
    auto res = transport.RoundTrip({"GET", url, {}, ""});
    const auto ended = std::chrono::steady_clock::now();
    t.join();
    return {KindOf(res.error()), std::chrono::duration<double>(ended - triggered).count()};
  }

  httptest::NoProxyEnv env_;
};

// "At once" means well before libcurl's once-a-second progress call would
// have noticed: the wait itself is woken.
constexpr double kPromptly = 0.25;

TEST_F(AbortTest, RequestAbortEndsAStalledRequestAtOnce) {
  const auto [kind, took] = StallThen([] { RequestAbort(); });
  EXPECT_EQ(kind, "aborted");
  EXPECT_LT(took, kPromptly);
  EXPECT_TRUE(AbortRequested());

  // Cleared, the transport works again (and the woken pipe does not spin).
  ClearAbort();
  LoopbackServer server([](const httptest::ReceivedRequest&) { return httptest::RawResponse(200, "OK", {}, "ok"); });
  Transport transport;
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->body, "ok");
}

TEST_F(AbortTest, AbortEndsAStalledTlsHandshakeAtOnce) {
  // Later, so that the client hello is out (loading the trust store before it
  // takes a while under the sanitizers) and the wait is for the server.
  const auto [kind, took] = StallThen([] { RequestAbort(); }, /*https=*/true, milliseconds(1000));
  EXPECT_EQ(kind, "aborted");
  EXPECT_LT(took, kPromptly);
}

TEST_F(AbortTest, InterruptHandlerAbortsOnceThenLeavesCtrlCToTheSystem) {
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &old), 0);
  ASSERT_TRUE(InstallInterruptAbort());
  const auto [kind, took] = StallThen([] { ::kill(::getpid(), SIGINT); });
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  ::sigaction(SIGINT, &old, nullptr);
  EXPECT_EQ(kind, "aborted");
  EXPECT_LT(took, kPromptly);
  // One-shot: a second Ctrl-C would end the process the default way.
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(AbortTest, PendingAbortSendsNothing) {
  LoopbackServer server([](const httptest::ReceivedRequest&) { return httptest::RawResponse(200, "OK", {}, "ok"); });
  RequestAbort();
  Transport transport;
  auto res = transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""});
  EXPECT_EQ(KindOf(res.error()), "aborted");
  EXPECT_EQ(server.connections(), 0);
  ClearAbort();
  EXPECT_TRUE(transport.RoundTrip({"GET", server.BaseURL() + "/", {}, ""}).ok());
}

}  // namespace
}  // namespace base::http
