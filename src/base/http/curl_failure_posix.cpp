#include "base/http/curl_failure.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include "base/http/errors.h"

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

ErrorPtr ClassifyVerification(const CurlFailure& f) {
  if (UntrustedAuthority(f.verify_result)) {
    return Make<UnknownAuthorityError>(f.method, f.url, f.detail, f.code, f.verify_result);
  }
  // With OpenSSL, a chain that does not verify fails the handshake itself
  // with a definite verification result. libcurl checks the host name only
  // after a handshake whose chain verified, and before it stores that result,
  // so a refused name leaves the result "ok" or still at libcurl's "not yet
  // known" value (X509_V_ERR_UNSPECIFIED). OpenSSL's own host check, should a
  // libcurl build use it, reports the mismatch codes.
  if (f.verify_result == X509_V_ERR_HOSTNAME_MISMATCH || f.verify_result == X509_V_ERR_IP_ADDRESS_MISMATCH ||
      f.verify_result == X509_V_OK || f.verify_result == X509_V_ERR_UNSPECIFIED) {
    return Make<HostnameMismatchError>(f.method, f.url, f.detail, f.code, f.verify_result);
  }
  return Make<CertificateError>(f.method, f.url, f.detail, f.code, f.verify_result);
}

}  // namespace

ErrorPtr ClassifyCurlFailure(const CurlFailure& f) {
  switch (f.code) {
    case CURLE_PEER_FAILED_VERIFICATION:
      return ClassifyVerification(f);
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return Make<CertificateError>(f.method, f.url, f.detail, f.code, f.verify_result);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return Make<DialError>(f.method, f.url, f.detail, f.code);
    case CURLE_OPERATION_TIMEDOUT:
      if (f.connect_timed_out) return Make<DialError>(f.method, f.url, f.detail, f.code);
      return Make<TimeoutError>(f.method, f.url, f.detail, f.code);
    case CURLE_ABORTED_BY_CALLBACK:
      return Make<AbortedError>(f.method, f.url, f.detail, f.code);
    // An empty reply, or the connection reset while the request went out or
    // the answer was awaited. Once part of the answer came, it is the
    // answer that broke off, which says something else.
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      if (!f.answer_started) return Make<ConnectionClosedError>(f.method, f.url, f.detail, f.code, f.request_sent);
      return Make<TransportError>(f.method, f.url, f.detail, f.code);
    case CURLE_FILESIZE_EXCEEDED:
      return Make<ResponseTooLargeError>(f.method, f.url, f.detail, f.code);
    default:
      return Make<TransportError>(f.method, f.url, f.detail, f.code);
  }
}

}  // namespace base::http
