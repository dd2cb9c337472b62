#include "base/http/winhttp_failure.h"

#include <windows.h>
#include <winhttp.h>

#include "base/http/errors.h"

namespace base::http {
namespace {

template <class Kind>
ErrorPtr Fail(const WinHttpFailure& f, std::string detail) {
  return Make<Kind>(f.method, f.url, std::move(detail), static_cast<int>(f.error));
}

template <class Kind>
ErrorPtr FailCertificate(const WinHttpFailure& f, std::string detail) {
  return Make<Kind>(f.method, f.url, std::move(detail), static_cast<int>(f.error), static_cast<long>(f.secure_flags));
}

// The certificate's problems, from the notification's flags or, when WinHTTP
// reported one specific problem as the error code, from that code. An
// untrusted chain is named first, as OpenSSL does, whatever else is wrong.
ErrorPtr ClassifyCertificate(const WinHttpFailure& f) {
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
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) {
    return FailCertificate<UnknownAuthorityError>(f, "SSL certificate problem: unable to get local issuer certificate");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
    return FailCertificate<HostnameMismatchError>(
        f, "SSL: no alternative certificate subject name matches target host name '" + f.host + "'");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
    return FailCertificate<CertificateError>(f, "SSL certificate problem: certificate has expired");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) {
    return FailCertificate<CertificateError>(f, "SSL certificate problem: certificate revoked");
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) {
    return FailCertificate<CertificateError>(f, "SSL certificate problem: unsupported certificate purpose");
  }
  if (flags & (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED)) {
    return FailCertificate<CertificateError>(f, "SSL certificate problem: the certificate was refused");
  }
  // No certificate problem named: the TLS exchange itself failed.
  return Fail<TransportError>(f, "TLS connect error: the secure channel could not be set up");
}

std::string CouldNotConnect(const WinHttpFailure& f, const char* why) {
  return "Failed to connect to " + f.host + " port " + std::to_string(f.port) + " after " +
         std::to_string(f.elapsed_ms) + " ms: " + why;
}

}  // namespace

std::string ConnectTimeoutText(long long elapsed_ms) {
  return "Connection timed out after " + std::to_string(elapsed_ms) + " milliseconds";
}

std::string OverallTimeoutText(long long elapsed_ms, std::size_t bytes_received) {
  return "Operation timed out after " + std::to_string(elapsed_ms) + " milliseconds with " +
         std::to_string(bytes_received) + " bytes received";
}

ErrorPtr ClassifyWinHttpFailure(const WinHttpFailure& f) {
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
      return ClassifyCertificate(f);
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return Fail<DialError>(f, (f.via_proxy ? "Could not resolve proxy: " : "Could not resolve host: ") + f.host);
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return Fail<DialError>(f, CouldNotConnect(f, "Couldn't connect to server"));
    case ERROR_WINHTTP_TIMEOUT:
      // WinHTTP's own per-call bounds: the resolve and connect ones before a
      // connection stands, the send and receive ones (set to the overall
      // time-out) after.
      if (!f.connected) return Fail<DialError>(f, ConnectTimeoutText(f.elapsed_ms));
      return Fail<TimeoutError>(f, OverallTimeoutText(f.elapsed_ms, f.bytes_received));
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      // Closed or reset before the answer began: "Empty reply from server"
      // or a reset while the request went out or the answer was awaited.
      // Once part of the answer came, it is the answer that broke off. A
      // request that went out had a connection, whether or not WinHTTP
      // reported connecting (it does not for a pooled one).
      if (!f.connected && !f.request_sent) return Fail<DialError>(f, CouldNotConnect(f, "Couldn't connect to server"));
      if (!f.answer_started) {
        return Make<ConnectionClosedError>(f.method, f.url, "Empty reply from server", static_cast<int>(f.error),
                                           f.request_sent);
      }
      return Fail<TransportError>(f, "Recv failure: Connection was reset");
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return Fail<AbortedError>(f, "request aborted");
    default:
      return Fail<TransportError>(f, "WinHTTP error " + std::to_string(f.error));
  }
}

}  // namespace base::http
