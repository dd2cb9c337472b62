// The one decision from the facts of a failed transfer to the error kind and
// its text, as both transports take it: the texts read as libcurl's, and a
// library's own text is kept.
#include "base/http/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "base/http/errors.h"
#include "http/error_kind.h"

namespace base::http {
namespace {

// The kind, and for a closed connection whether the request had gone out.
std::string KindName(const ErrorPtr& err) {
  if (const auto* closed = As<ConnectionClosedError>(err)) {
    return closed->request_sent() ? "closed, sent" : "closed, not sent";
  }
  return httptest::KindOf(err);
}

TEST(ClassifyFailure, KindAndTextFromTheFacts) {
  struct Case {
    const char* name;
    SystemFault fault;
    Phase phase;
    CertificateVerdict verdict;
    const char* kind;
    const char* detail;
  };
  using F = SystemFault;
  using P = Phase;
  using V = CertificateVerdict;
  const Case cases[] = {
      {"host", F::kResolveHost, P::kNothing, V::kRefused, "dial", "Could not resolve host: h.example"},
      {"proxy", F::kResolveProxy, P::kNothing, V::kRefused, "dial", "Could not resolve proxy: h.example"},
      {"refused", F::kConnect, P::kNothing, V::kRefused, "dial",
       "Failed to connect to h.example port 8443 after 12 ms: Couldn't connect to server"},
      {"connect bound", F::kConnectTimeout, P::kNothing, V::kRefused, "dial",
       "Connection timed out after 12 milliseconds"},
      {"connect bound once connected", F::kConnectTimeout, P::kConnected, V::kRefused, "timeout",
       "Operation timed out after 12 milliseconds with 7 bytes received"},
      {"overall", F::kTimeout, P::kSent, V::kRefused, "timeout",
       "Operation timed out after 12 milliseconds with 7 bytes received"},
      {"idle", F::kIdleTimeout, P::kSent, V::kRefused, "timeout",
       "Operation timed out: no data from the server for 40 milliseconds with 7 bytes received"},
      {"handshake", F::kHandshakeTimeout, P::kConnected, V::kRefused, "timeout", "TLS handshake timeout"},
      {"closed before sending", F::kClosed, P::kConnected, V::kRefused, "closed, not sent", "Empty reply from server"},
      {"closed after sending", F::kClosed, P::kSent, V::kRefused, "closed, sent", "Empty reply from server"},
      {"answer broke off", F::kClosed, P::kAnswerStarted, V::kRefused, "other", "Recv failure: Connection was reset"},
      {"untrusted", F::kCertificate, P::kConnected, V::kUntrustedAuthority, "unknown authority",
       "SSL certificate problem: unable to get local issuer certificate"},
      {"wrong name", F::kCertificate, P::kConnected, V::kHostnameMismatch, "host name mismatch",
       "SSL: no alternative certificate subject name matches target host name 'h.example'"},
      {"expired", F::kCertificate, P::kConnected, V::kExpired, "other certificate failure",
       "SSL certificate problem: certificate has expired"},
      {"refused certificate", F::kCertificate, P::kConnected, V::kRefused, "other certificate failure",
       "SSL certificate problem: the certificate was refused"},
      {"secure channel", F::kSecureChannel, P::kConnected, V::kRefused, "other",
       "TLS connect error: the secure channel could not be set up"},
      {"too large", F::kTooLarge, P::kAnswerStarted, V::kRefused, "too large", "Maximum file size exceeded"},
      {"aborted", F::kAborted, P::kSent, V::kRefused, "aborted", "request aborted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailureFacts f;
    f.method = "PUT";
    f.url = "https://u:secret@h.example:8443/x";
    f.fault = c.fault;
    f.phase = c.phase;
    f.verdict = c.verdict;
    f.code = 35;
    f.host = "h.example";
    f.port = 8443;
    f.elapsed_ms = 12;
    f.bytes_received = 7;
    f.idle_ms = 40;
    const ErrorPtr err = ClassifyFailure(f);
    EXPECT_EQ(KindName(err), c.kind);
    const auto* transport = As<TransportError>(err);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->detail(), c.detail);
    EXPECT_EQ(transport->code(), 35);
    EXPECT_EQ(MessageOf(err), std::string("PUT \"https://u:xxxxx@h.example:8443/x\": ") + c.detail);

    // A library's own text wins over the one written from the facts.
    f.detail = "the library says why";
    EXPECT_EQ(As<TransportError>(ClassifyFailure(f))->detail(), "the library says why");
  }
}

TEST(AnswerRules, DeclaredLengthOverTheLimitAndABodyCutShort) {
  const Request get{.method = "GET", .url = "http://h/x", .headers = {}, .body = {}};
  const Request head{.method = "HEAD", .url = "http://h/x", .headers = {}, .body = {}};
  Response r;
  r.status_code = 200;
  r.headers = {{"Content-Length", "10"}};
  EXPECT_EQ(DeclaredTooLarge(get, r, 10), nullptr);
  EXPECT_TRUE(Is<ResponseTooLargeError>(DeclaredTooLarge(get, r, 9)));
  EXPECT_EQ(DeclaredTooLarge(head, r, 9), nullptr);

  EXPECT_EQ(CutShort(get, r, 10), nullptr);
  const ErrorPtr short_body = CutShort(get, r, 4);
  ASSERT_NE(As<TransportError>(short_body), nullptr);
  EXPECT_EQ(As<TransportError>(short_body)->detail(), "transfer closed with 6 bytes remaining to read");
  EXPECT_EQ(CutShort(head, r, 0), nullptr);
  Response chunked = r;
  chunked.headers.push_back({"Transfer-Encoding", "chunked"});
  EXPECT_EQ(CutShort(get, chunked, 0), nullptr);
  Response not_modified = r;
  not_modified.status_code = 304;
  EXPECT_EQ(CutShort(get, not_modified, 0), nullptr);
  Response unparsable = r;
  unparsable.headers = {{"Content-Length", "ten"}};
  EXPECT_EQ(CutShort(get, unparsable, 0), nullptr);
  EXPECT_EQ(DeclaredTooLarge(get, unparsable, 0), nullptr);
}

}  // namespace
}  // namespace base::http
