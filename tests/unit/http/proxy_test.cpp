// Proxies from the environment, through a real tinyproxy on loopback: plain
// requests are relayed, https goes through a CONNECT tunnel, no_proxy names
// the hosts reached directly.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "base/http/errors.h"
#include "base/http/transport.h"
#include "http/http_test_env.h"
#include "http/loopback_server.h"
#include "http/test_certs.h"
#include "http/tls_server.h"
#include "support/tinyproxy.h"

namespace base::http {
namespace {

using httptest::KindOf;

class ProxyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new httptest::TempDir();
    certs_ = new httptest::TestCerts(httptest::MakeTestCerts(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete certs_;
    delete dir_;
  }

  // Sets the variables, with "PROXY" in a value standing for the proxy's URL.
  void SetEnv(const std::map<std::string, std::string>& vars) {
    for (const auto& [name, value] : vars) {
      env_.Set(name, value == "PROXY" ? proxy_.URL() : value);
    }
  }

  static httptest::TempDir* dir_;
  static httptest::TestCerts* certs_;
  httptest::NoProxyEnv env_;
  httptest::TempDir proxy_dir_;
  testsupport::TinyProxy proxy_{proxy_dir_.path()};
};

httptest::TempDir* ProxyTest::dir_ = nullptr;
httptest::TestCerts* ProxyTest::certs_ = nullptr;

struct RouteCase {
  std::string name;
  std::map<std::string, std::string> env;
  bool proxied;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class PlainRoute : public ProxyTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(PlainRoute, FollowsTheEnvironment) {
  // The server listens on 127.0.0.2, the proxy on 127.0.0.1: a no_proxy
  // entry for the server's address cannot also cover the proxy.
  httptest::LoopbackServer server(
      [](const httptest::ReceivedRequest&) { return httptest::RawResponse(200, "OK", {}, "plain hello"); },
      httptest::LoopbackServer::Mode::kAnswer, "127.0.0.2");
  SetEnv(GetParam().env);
  const std::string url = server.BaseURL() + "/v1/x?a=1";
  Transport transport;
  auto res = transport.RoundTrip({"GET", url, {{"Accept", "application/json"}}, ""});
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->body, "plain hello");

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/v1/x?a=1");
  const auto via = FindHeader(seen[0].headers, "Via");
  const bool relayed_by_tinyproxy = via && via->find("tinyproxy") != std::string::npos;
  EXPECT_EQ(relayed_by_tinyproxy, GetParam().proxied) << seen[0].head;
  EXPECT_EQ(proxy_.Log().find("GET " + url) != std::string::npos, GetParam().proxied) << proxy_.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Environment, PlainRoute,
    ::testing::Values(RouteCase{"NoVariables", {}, false}, RouteCase{"HttpProxy", {{"http_proxy", "PROXY"}}, true},
                      RouteCase{"AllProxy", {{"ALL_PROXY", "PROXY"}}, true},
                      RouteCase{"NoProxyNamesTheHost", {{"http_proxy", "PROXY"}, {"NO_PROXY", "127.0.0.2"}}, false},
                      RouteCase{"LowerNoProxy", {{"http_proxy", "PROXY"}, {"no_proxy", "127.0.0.2"}}, false},
                      RouteCase{"NoProxyNamesAnotherHost",
                                {{"http_proxy", "PROXY"}, {"NO_PROXY", "other.invalid,127.0.0.3"}},
                                true},
                      RouteCase{"HttpsProxyIsNotForHttp", {{"HTTPS_PROXY", "PROXY"}}, false}),
    [](const auto& info) { return info.param.name; });

class TunnelRoute : public ProxyTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(TunnelRoute, FollowsTheEnvironment) {
  httptest::TlsServer server(certs_->valid.cert, certs_->valid.key);
  SetEnv(GetParam().env);
  const std::string host = "localhost:" + std::to_string(server.port());
  Transport transport({.ca_file = certs_->ca});
  auto res = transport.RoundTrip({"GET", "https://" + host + "/", {}, ""});
  // Through the tunnel the certificate is still checked against the server's name.
  ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  EXPECT_EQ(res->body, "secure hello");
  EXPECT_EQ(res->status_code, 200);  // the proxy's own "200 Connection established" is not the answer
  EXPECT_EQ(proxy_.Log().find("CONNECT " + host) != std::string::npos, GetParam().proxied) << proxy_.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Environment, TunnelRoute,
    ::testing::Values(RouteCase{"NoVariables", {}, false}, RouteCase{"UpperHttpsProxy", {{"HTTPS_PROXY", "PROXY"}}, true},
                      RouteCase{"LowerHttpsProxy", {{"https_proxy", "PROXY"}}, true},
                      RouteCase{"NoProxyNamesTheHost", {{"HTTPS_PROXY", "PROXY"}, {"NO_PROXY", "localhost"}}, false},
                      RouteCase{"HttpProxyIsNotForHttps", {{"http_proxy", "PROXY"}}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProxyTest, TunnelReusesItsConnection) {
  httptest::TlsServer server(certs_->valid.cert, certs_->valid.key);
  SetEnv({{"HTTPS_PROXY", "PROXY"}});
  const std::string url = "https://localhost:" + std::to_string(server.port()) + "/";
  Transport transport({.ca_file = certs_->ca});
  for (int i = 0; i < 3; ++i) {
    auto res = transport.RoundTrip({"GET", url, {}, ""});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  }
  EXPECT_EQ(server.requests(), 3u);
  EXPECT_EQ(server.connections(), 1u);
}

TEST_F(ProxyTest, UnreachableProxyIsADialError) {
  httptest::TlsServer server(certs_->valid.cert, certs_->valid.key);
  env_.Set("HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()));
  Transport transport({.ca_file = certs_->ca});
  auto res = transport.RoundTrip({"GET", "https://localhost:" + std::to_string(server.port()) + "/", {}, ""});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(KindOf(res.error()), "dial") << MessageOf(res.error());
  EXPECT_EQ(server.requests(), 0u);  // the server was up; only the proxy route was tried
}

}  // namespace
}  // namespace base::http
