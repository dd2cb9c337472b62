// The decision from libcurl's result code and OpenSSL's verification result
// to an error kind, for the outcomes that loopback servers cannot produce
// (name resolution, a proxy name, other verification results). The ones
// they can produce are covered against real servers.
#include "base/http/curl_failure.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include "base/http/errors.h"
#include "http/http_test_env.h"

namespace base::http {
namespace {

struct CurlCase {
  int code;
  long verify_result;
  bool connect_timed_out;
  std::string kind;
  bool answer_started = false;
};

TEST(ClassifyCurlFailure, ByCodeAndVerificationResult) {
  const CurlCase cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, 0, false, "dial"},
      {CURLE_COULDNT_RESOLVE_PROXY, 0, false, "dial"},
      {CURLE_COULDNT_CONNECT, 0, false, "dial"},
      {CURLE_OPERATION_TIMEDOUT, 0, true, "dial"},
      {CURLE_OPERATION_TIMEDOUT, 0, false, "timeout"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, false, "unknown authority"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, false, "unknown authority"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, false, "unknown authority"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH, false, "host name mismatch"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, false, "other certificate failure"},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_INVALID_CA, false, "other certificate failure"},
      {CURLE_SSL_PINNEDPUBKEYNOTMATCH, 0, false, "other certificate failure"},
      {CURLE_SSL_CONNECT_ERROR, 0, false, "other"},
      // Closed or reset before a byte of the answer: the request may be sent
      // again; after part of the answer, it is the answer that broke off.
      {CURLE_GOT_NOTHING, 0, false, "closed"},
      {CURLE_SEND_ERROR, 0, false, "closed"},
      {CURLE_RECV_ERROR, 0, false, "closed"},
      {CURLE_RECV_ERROR, 0, false, "other", true},
      {CURLE_GOT_NOTHING, 0, false, "other", true},
      {CURLE_PARTIAL_FILE, 0, false, "other"},
      {CURLE_FILESIZE_EXCEEDED, 0, false, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + ", verify result " + std::to_string(c.verify_result));
    CurlFailure f{"GET", "https://host/x", c.code, c.verify_result, c.connect_timed_out, "libcurl says why",
                  c.answer_started};
    const ErrorPtr err = ClassifyCurlFailure(f);
    EXPECT_EQ(httptest::KindOf(err), c.kind);
    EXPECT_EQ(MessageOf(err), "GET \"https://host/x\": libcurl says why");
    EXPECT_EQ(As<TransportError>(err)->code(), c.code);
  }
}

TEST(ClassifyCurlFailure, AClosedConnectionSaysWhetherTheRequestHadGoneOut) {
  for (const int code : {CURLE_GOT_NOTHING, CURLE_SEND_ERROR, CURLE_RECV_ERROR}) {
    for (const bool sent : {false, true}) {
      SCOPED_TRACE("code " + std::to_string(code) + (sent ? ", request sent" : ", nothing sent"));
      CurlFailure f{"POST", "https://host/x", code, 0, false, "libcurl says why", false, sent};
      const auto err = ClassifyCurlFailure(f);  // kept: As only looks into it
      const auto* closed = As<ConnectionClosedError>(err);
      ASSERT_NE(closed, nullptr);
      EXPECT_EQ(closed->request_sent(), sent);
    }
  }
}

}  // namespace
}  // namespace base::http
