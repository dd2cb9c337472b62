// The transport over HTTPS against a real TLS server on loopback, with
// certificates made by openssl for the test: what each certificate problem
// is reported as, switching verification off, the handshake bound, reuse.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "base/http/errors.h"
#include "base/http/transport.h"
#include "http/http_test_env.h"
#include "http/loopback_server.h"
#include "http/test_certs.h"
#include "http/tls_server.h"

namespace base::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

using httptest::KindOf;
using httptest::TlsServer;

class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new httptest::TempDir();
    certs_ = new httptest::TestCerts(httptest::MakeTestCerts(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete certs_;
    delete dir_;
  }

  static httptest::TempDir* dir_;
  static httptest::TestCerts* certs_;
  httptest::NoProxyEnv env_;
};

httptest::TempDir* TlsTest::dir_ = nullptr;
httptest::TestCerts* TlsTest::certs_ = nullptr;

struct CertCase {
  std::string name;
  httptest::ServerCert httptest::TestCerts::*cert;
  bool trust_test_authority;  // false: the system's store
  std::string host;
  std::string expected_kind;
};

void PrintTo(const CertCase& c, std::ostream* os) { *os << c.name; }

class CertificateCheck : public TlsTest, public ::testing::WithParamInterface<CertCase> {};

TEST_P(CertificateCheck, IsReportedByWhatWentWrong) {
  const auto& c = GetParam();
  const httptest::ServerCert& cert = certs_->*c.cert;
  TlsServer server(cert.cert, cert.key);
  const std::string url = "https://" + c.host + ":" + std::to_string(server.port()) + "/";

  Transport checking({.ca_file = c.trust_test_authority ? certs_->ca : ""});
  auto res = checking.RoundTrip({"GET", url, {}, ""});
  const auto* cert_error = As<CertificateError>(res.error());
  EXPECT_EQ(KindOf(res.error()), c.expected_kind)
      << MessageOf(res.error()) << " (verify result " << (cert_error ? cert_error->verify_result() : 0) << ")";
  if (res.ok()) {
    EXPECT_EQ(res->body, "secure hello");
  } else {
    // The error names the request and keeps libcurl's account of it.
    EXPECT_EQ(As<TransportError>(res.error())->url(), url);
    EXPECT_FALSE(As<TransportError>(res.error())->detail().empty());
  }

  // Without verification every one of these servers answers.
  Transport trusting({.verify_certificates = false});
  auto open = trusting.RoundTrip({"GET", url, {}, ""});
  ASSERT_TRUE(open.ok()) << MessageOf(open.error());
  EXPECT_EQ(open->status_code, 200);
  EXPECT_EQ(open->body, "secure hello");
}

using Certs = httptest::TestCerts;

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateCheck,
    ::testing::Values(CertCase{"TrustedByName", &Certs::valid, true, "localhost", "ok"},
                      CertCase{"TrustedByAddress", &Certs::valid, true, "127.0.0.1", "ok"},
                      CertCase{"AuthorityNotInSystemStore", &Certs::valid, false, "localhost", "unknown authority"},
                      CertCase{"OtherAuthority", &Certs::untrusted, true, "localhost", "unknown authority"},
                      CertCase{"SelfSigned", &Certs::self_signed, true, "localhost", "unknown authority"},
                      CertCase{"OtherHostName", &Certs::wrong_host, true, "localhost", "host name mismatch"},
                      CertCase{"OtherHostAddress", &Certs::wrong_host, true, "127.0.0.1", "host name mismatch"},
                      CertCase{"Expired", &Certs::expired, true, "localhost", "other certificate failure"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TlsTest, StalledHandshakeEndsAfterTheHandshakeBound) {
  // Accepts the connection, never answers the client hello.
  httptest::LoopbackServer server(nullptr, httptest::LoopbackServer::Mode::kSilent);
  Transport transport({.tls_handshake_timeout = seconds(1), .ca_file = certs_->ca});
  const auto start = std::chrono::steady_clock::now();
  auto res = transport.RoundTrip({"GET", "https://127.0.0.1:" + std::to_string(server.port()) + "/", {}, ""});
  const double took = httptest::SecondsSince(start);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(KindOf(res.error()), "timeout") << MessageOf(res.error());
  EXPECT_EQ(As<TransportError>(res.error())->detail(), "TLS handshake timeout");
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
}

TEST_F(TlsTest, HandshakeBoundDoesNotLimitASlowAnswer) {
  TlsServer server(certs_->valid.cert, certs_->valid.key, milliseconds(1500));
  Transport transport({.tls_handshake_timeout = seconds(1), .ca_file = certs_->ca});
  const std::string url = "https://localhost:" + std::to_string(server.port()) + "/";
  for (int i = 0; i < 2; ++i) {  // a fresh connection, then a reused one
    auto res = transport.RoundTrip({"GET", url, {}, ""});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
    EXPECT_EQ(res->body, "secure hello");
  }
}

TEST_F(TlsTest, OneTransportReusesOneTlsConnection) {
  TlsServer server(certs_->valid.cert, certs_->valid.key);
  const std::string url = "https://localhost:" + std::to_string(server.port()) + "/";
  Transport transport({.ca_file = certs_->ca});
  for (int i = 0; i < 3; ++i) {
    auto res = transport.RoundTrip({"GET", url, {}, ""});
    ASSERT_TRUE(res.ok()) << MessageOf(res.error());
  }
  EXPECT_EQ(server.connections(), 1u);
  Transport other({.ca_file = certs_->ca});
  ASSERT_TRUE(other.RoundTrip({"GET", url, {}, ""}).ok());
  EXPECT_EQ(server.connections(), 2u);
}

}  // namespace
}  // namespace base::http
