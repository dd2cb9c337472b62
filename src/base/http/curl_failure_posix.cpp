#include "base/http/curl_failure.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include "base/http/failure.h"

namespace base::http {
namespace {

// Verification results that mean the chain does not lead to a trusted root.
bool UntrustedAuthority(long verify_result) {
  switch (verify_result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return true;
    default:
      return false;
  }
}

CertificateVerdict VerdictOf(long verify_result) {
  if (UntrustedAuthority(verify_result)) return CertificateVerdict::kUntrustedAuthority;
  // With OpenSSL, a chain that does not verify fails the handshake itself
  // with a definite verification result. libcurl checks the host name only
  // after a handshake whose chain verified, and before it stores that result,
  // so a refused name leaves the result "ok" or still at libcurl's "not yet
  // known" value (X509_V_ERR_UNSPECIFIED). OpenSSL's own host check, should a
  // libcurl build use it, reports the mismatch codes.
  if (verify_result == X509_V_ERR_HOSTNAME_MISMATCH || verify_result == X509_V_ERR_IP_ADDRESS_MISMATCH ||
      verify_result == X509_V_OK || verify_result == X509_V_ERR_UNSPECIFIED) {
    return CertificateVerdict::kHostnameMismatch;
  }
  return CertificateVerdict::kRefused;
}

SystemFault FaultOf(const CurlFailure& f) {
  switch (f.code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return SystemFault::kCertificate;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return SystemFault::kResolveProxy;
    case CURLE_COULDNT_RESOLVE_HOST:
      return SystemFault::kResolveHost;
    case CURLE_COULDNT_CONNECT:
      return SystemFault::kConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return f.connect_timed_out ? SystemFault::kConnectTimeout : SystemFault::kTimeout;
    case CURLE_ABORTED_BY_CALLBACK:
      return SystemFault::kAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return SystemFault::kClosed;
    case CURLE_FILESIZE_EXCEEDED:
      return SystemFault::kTooLarge;
    default:
      return SystemFault::kOther;
  }
}

}  // namespace

ErrorPtr ClassifyCurlFailure(const CurlFailure& f) {
  FailureFacts facts =
      FailureFacts::Of(f.method, f.url, PhaseReached(f.connected, f.request_sent, f.answer_started));
  facts.fault = FaultOf(f);
  // Only a refused verification names a verdict; the other certificate
  // codes (issuer, status, pinned key) are refusals of their own.
  facts.verdict =
      f.code == CURLE_PEER_FAILED_VERIFICATION ? VerdictOf(f.verify_result) : CertificateVerdict::kRefused;
  facts.code = f.code;
  facts.verify_result = f.verify_result;
  facts.detail = f.detail;
  return ClassifyFailure(facts);
}

}  // namespace base::http
