// What only the WinHTTP transport does, against a loopback server: an abort
// asked for before a request, a refused proxy named, a CA file refused; and
// the abort switch's wait on Windows. The cases both transports are held to
// are the shared round-trip suite (tests/unit/http/round_trip_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/environment.h"
#include "base/http/abort.h"
#include "base/http/abort_wait.h"
#include "base/http/errors.h"
#include "base/http/transport.h"
#include "http/error_kind.h"
#include "winsock_server.h"

namespace base::http {
namespace {

using std::chrono::milliseconds;
using wintest::WinsockServer;

double SecondsSinceStart(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using httptest::KindOf;

class WinHttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests never leave loopback, whatever the caller's environment says.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      if (GetEnv(name)) {
        ASSERT_EQ(SetEnv(name, ""), nullptr);
      }
    }
  }
  void TearDown() override { ClearAbort(); }
};

TEST_F(WinHttpTransportTest, AbortPendingStopsTheNextRequestWithoutConnecting) {
  WinsockServer server(WinsockServer::Mode::kAnswer, "HTTP/1.1 204 No Content\r\n\r\n");
  Transport transport;
  RequestAbort();
  auto res = transport.RoundTrip({"GET", server.URL("/x"), {}, ""});
  EXPECT_EQ(KindOf(res.error()), "aborted");
  ClearAbort();
  auto after = transport.RoundTrip({"GET", server.URL("/x"), {}, ""});
  EXPECT_TRUE(after.ok()) << MessageOf(after.error());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WinHttpTransportTest, RefusedProxyIsADialErrorNamingTheProxy) {
  const int port = wintest::ClosedPort();
  ASSERT_EQ(SetEnv("http_proxy", "http://localhost:" + std::to_string(port)), nullptr);
  Transport transport;
  auto res = transport.RoundTrip({"GET", "http://127.0.0.1:9/x", {}, ""});
  ASSERT_EQ(SetEnv("http_proxy", ""), nullptr);
  ASSERT_EQ(KindOf(res.error()), "dial") << MessageOf(res.error());
  EXPECT_NE(As<TransportError>(res.error())->detail().find("port " + std::to_string(port)), std::string::npos)
      << MessageOf(res.error());
}

TEST_F(WinHttpTransportTest, CaFileIsRefusedRatherThanIgnored) {
  Transport transport({.ca_file = "C:\\ca.pem"});
  auto res = transport.RoundTrip({"GET", "https://127.0.0.1:9/x", {}, ""});
  EXPECT_EQ(KindOf(res.error()), "other");
}

TEST(WindowsAbortWait, SleepEndsAtOnceOnAbortAndRunsFullOtherwise) {
  ClearAbort();
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(SleepUnlessAborted(milliseconds(200)));
  EXPECT_GE(SecondsSinceStart(start), 0.19);

  std::thread trigger([] {
    std::this_thread::sleep_for(milliseconds(200));
    RequestAbort();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SleepUnlessAborted(std::chrono::seconds(20)));
  EXPECT_LT(SecondsSinceStart(start), 1.0);
  trigger.join();

  // Still pending: the next wait ends at once; cleared: it runs again.
  EXPECT_FALSE(SleepUnlessAborted(std::chrono::seconds(20)));
  ClearAbort();
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(SleepUnlessAborted(milliseconds(100)));
  EXPECT_GE(SecondsSinceStart(start), 0.09);
}

}  // namespace
}  // namespace base::http
