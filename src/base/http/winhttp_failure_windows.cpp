#include "base/http/winhttp_failure.h"

#include <windows.h>
#include <winhttp.h>

#include "base/http/failure.h"

namespace base::http {
namespace {

// The certificate's problems, from the notification's flags or, when WinHTTP
// reported one specific problem as the error code, from that code. An
// untrusted chain is named first, as OpenSSL does, whatever else is wrong.
// No problem named: the TLS exchange itself failed.
void TranslateSecureFailure(const WinHttpFailure& f, FailureFacts& facts) {
  unsigned long flags = f.secure_flags;
  switch (f.error) {
    case ERROR_WINHTTP_SECURE_INVALID_CA: flags |= WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA; break;
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID; break;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID; break;
    case ERROR_WINHTTP_SECURE_CERT_REVOKED: flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED; break;
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED: flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED; break;
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE; break;
    case ERROR_WINHTTP_SECURE_INVALID_CERT: flags |= WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT; break;
    default: break;
  }
  const struct {
    unsigned long flags;
    CertificateVerdict verdict;
  } in_order[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, CertificateVerdict::kUntrustedAuthority},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, CertificateVerdict::kHostnameMismatch},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, CertificateVerdict::kExpired},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, CertificateVerdict::kRevoked},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, CertificateVerdict::kWrongUsage},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
       CertificateVerdict::kRefused},
  };
  facts.fault = SystemFault::kSecureChannel;
  for (const auto& entry : in_order) {
    if ((flags & entry.flags) != 0) {
      facts.fault = SystemFault::kCertificate;
      facts.verdict = entry.verdict;
      return;
    }
  }
}

}  // namespace

ErrorPtr ClassifyWinHttpFailure(const WinHttpFailure& f) {
  FailureFacts facts =
      FailureFacts::Of(f.method, f.url, PhaseReached(f.connected, f.request_sent, f.answer_started));
  facts.code = static_cast<int>(f.error);
  facts.verify_result = static_cast<long>(f.secure_flags);
  facts.host = f.host;
  facts.port = f.port;
  facts.elapsed_ms = f.elapsed_ms;
  facts.bytes_received = f.bytes_received;
  switch (f.error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      TranslateSecureFailure(f, facts);
      break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      facts.fault = f.via_proxy ? SystemFault::kResolveProxy : SystemFault::kResolveHost;
      break;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      facts.fault = SystemFault::kConnect;
      break;
    case ERROR_WINHTTP_TIMEOUT:
      // WinHTTP's own per-call bounds: the resolve and connect ones before a
      // connection stands, the send and receive ones (set to the overall
      // time-out) after.
      facts.fault = SystemFault::kConnectTimeout;
      break;
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      // Closed or reset with no connection standing and nothing sent: the
      // connection never came about.
      facts.fault = facts.phase == Phase::kNothing ? SystemFault::kConnect : SystemFault::kClosed;
      break;
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      facts.fault = SystemFault::kAborted;
      break;
    default:
      facts.detail = "WinHTTP error " + std::to_string(f.error);
      break;
  }
  return ClassifyFailure(facts);
}

}  // namespace base::http
