/*
 * Turns the facts of a failed transfer into one error object, and checks an answer against its
 * declared length. ClassifyFailure switches on the fault and leaves certificate faults to
 * ClassifyCertificate; both build mostly through the Fail helpers, where the library's own text
 * wins over the one composed here. DeclaredTooLarge fills in facts and goes back through
 * ClassifyFailure, while BodyOverLimit and CutShort make their errors directly. Nothing is kept
 * between calls.
 */
#include "base/http/failure.h"

#include <charconv>
#include <optional>
#include <utility>

#include "base/http/errors.h"

namespace base::http {
namespace {

template <class Kind>
ErrorPtr Fail(const FailureFacts& f, const char* text) {
  return Make<Kind>(f.method, f.url, f.detail.empty() ? std::string(text) : f.detail, f.code);
}

// For composed texts. The call inside picks the const char* overload, an exact match for c_str(),
// so this does not call itself.
template <class Kind>
ErrorPtr Fail(const FailureFacts& f, const std::string& text) {
  return Fail<Kind>(f, text.c_str());
}

// Like Fail, but also hands on verify_result, so Kind must be one that Make can build with that
// extra argument.
template <class Kind>
ErrorPtr FailCertificate(const FailureFacts& f, const std::string& text) {
  return Make<Kind>(f.method, f.url, f.detail.empty() ? text : f.detail, f.code, f.verify_result);
}

ErrorPtr ClassifyCertificate(const FailureFacts& f) {
  switch (f.verdict) {
    case CertificateVerdict::kUntrustedAuthority:
      return FailCertificate<UnknownAuthorityError>(f, "SSL certificate problem: unable to get local issuer certificate");
    case CertificateVerdict::kHostnameMismatch:
      return FailCertificate<HostnameMismatchError>(
          f, "SSL: no alternative certificate subject name matches target host name '" + f.host + "'");
    case CertificateVerdict::kExpired:
      return FailCertificate<CertificateError>(f, "SSL certificate problem: certificate has expired");
    case CertificateVerdict::kRevoked:
      return FailCertificate<CertificateError>(f, "SSL certificate problem: certificate revoked");
    case CertificateVerdict::kWrongUsage:
      return FailCertificate<CertificateError>(f, "SSL certificate problem: unsupported certificate purpose");
    // Leaves the switch instead of returning, so a value outside the enumerators gets the general
    // text too.
    case CertificateVerdict::kRefused:
      break;
  }
  return FailCertificate<CertificateError>(f, "SSL certificate problem: the certificate was refused");
}

// The first Content-Length as a number, or nullopt when it is absent or not a plain decimal
// number. Both callers treat nullopt as no declared length and let the answer pass.
std::optional<unsigned long long> DeclaredLength(const Response& response) {
  const auto declared = FindHeader(response.headers, "Content-Length");
  if (!declared) return std::nullopt;
  unsigned long long length = 0;
  const char* end = declared->data() + declared->size();
  const auto parsed = std::from_chars(declared->data(), end, length);
  // The error code catches an empty value, a leading blank or sign, and overflow; the pointer
  // check catches leftovers, so "120, 120", where parsing stops at the comma, is not read as 120.
  if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return length;
}

std::string CouldNotConnect(const FailureFacts& f) {
  return "Failed to connect to " + f.host + " port " + std::to_string(f.port) + " after " +
         std::to_string(f.elapsed_ms) + " ms: Couldn't connect to server";
}

}  // namespace

FailureFacts FailureFacts::Of(std::string method, std::string url, Phase phase) {
  FailureFacts facts;
  facts.method = std::move(method);
  facts.url = std::move(url);
  facts.phase = phase;
  return facts;
}

// The furthest stage is tested first, so a later flag outweighs an unset earlier one: (false,
// true, false) gives kSent, not kNothing.
Phase PhaseReached(bool connected, bool request_sent, bool answer_started) {
  if (answer_started) return Phase::kAnswerStarted;
  if (request_sent) return Phase::kSent;
  return connected ? Phase::kConnected : Phase::kNothing;
}

std::string ConnectTimeoutText(long long elapsed_ms) {
  return "Connection timed out after " + std::to_string(elapsed_ms) + " milliseconds";
}

std::string OverallTimeoutText(long long elapsed_ms, std::size_t bytes_received) {
  return "Operation timed out after " + std::to_string(elapsed_ms) + " milliseconds with " +
         std::to_string(bytes_received) + " bytes received";
}

// Goes straight to Make so that the text can name the limit; the kTooLarge case of ClassifyFailure
// has only a fixed text.
ErrorPtr BodyOverLimit(const std::string& method, const std::string& url, std::size_t limit, int code) {
  return Make<ResponseTooLargeError>(method, url, "response larger than " + std::to_string(limit) + " bytes", code);
}

// The fault decides which facts are read: kConnect uses host, port and elapsed_ms, kIdleTimeout
// uses idle_ms and bytes_received, kClosed uses phase. With an empty detail, a fact left at its
// default shows up in the text as 0 or as a blank.
ErrorPtr ClassifyFailure(const FailureFacts& f) {
  switch (f.fault) {
    case SystemFault::kCertificate:
      return ClassifyCertificate(f);
    case SystemFault::kSecureChannel:
      return Fail<TransportError>(f, "TLS connect error: the secure channel could not be set up");
    case SystemFault::kResolveHost:
      return Fail<DialError>(f, "Could not resolve host: " + f.host);
    case SystemFault::kResolveProxy:
      return Fail<DialError>(f, "Could not resolve proxy: " + f.host);
    case SystemFault::kConnect:
      return Fail<DialError>(f, CouldNotConnect(f));
    case SystemFault::kConnectTimeout:
      // Once a connection stood, what ran out is the time for the whole.
      if (f.phase == Phase::kNothing) return Fail<DialError>(f, ConnectTimeoutText(f.elapsed_ms));
      // For example, phase kConnected with 3000 ms and no body gives "Operation timed out after
      // 3000 milliseconds with 0 bytes received" as a TimeoutError, not a DialError.
      return Fail<TimeoutError>(f, OverallTimeoutText(f.elapsed_ms, f.bytes_received));
    case SystemFault::kTimeout:
      return Fail<TimeoutError>(f, OverallTimeoutText(f.elapsed_ms, f.bytes_received));
    case SystemFault::kIdleTimeout:
      return Fail<TimeoutError>(f, IdleTimeoutText(f.idle_ms, f.bytes_received));
    case SystemFault::kHandshakeTimeout:
      return Fail<TimeoutError>(f, "TLS handshake timeout");
    case SystemFault::kClosed:
      // Closed or reset before the answer began: an empty reply, or a reset
      // while the request went out or the answer was awaited; the server may
      // have carried out what it saw. Once part of the answer came, it is the
      // answer that broke off, which says something else.
      if (f.phase != Phase::kAnswerStarted) {
        // Made without Fail, which cannot carry the last argument. That flag is true only for
        // kSent; at kNothing or kConnected none of the request had gone out.
        return Make<ConnectionClosedError>(f.method, f.url, f.detail.empty() ? "Empty reply from server" : f.detail,
                                           f.code, f.phase == Phase::kSent);
      }
      return Fail<TransportError>(f, "Recv failure: Connection was reset");
    case SystemFault::kTooLarge:
      return Fail<ResponseTooLargeError>(f, "Maximum file size exceeded");
    case SystemFault::kAborted:
      return Fail<AbortedError>(f, "request aborted");
    case SystemFault::kOther:
      break;
  }
  return Fail<TransportError>(f, "the transfer failed");
}

ErrorPtr DeclaredTooLarge(const Request& request, const Response& response, std::size_t limit) {
  // An answer to HEAD may declare the length of a body it does not carry, so its Content-Length
  // says nothing about what will arrive.
  if (request.method == "HEAD") return nullptr;
  const auto length = DeclaredLength(response);
  // The limit itself is allowed: with a limit of 1000, a declared 1000 passes and 1001 is refused.
  if (!length || *length <= limit) return nullptr;
  FailureFacts facts = FailureFacts::Of(request.method, request.url, Phase::kAnswerStarted);
  facts.fault = SystemFault::kTooLarge;
  return ClassifyFailure(facts);
}

ErrorPtr CutShort(const Request& request, const Response& response, unsigned long long body_bytes) {
  const auto declared = DeclaredLength(response);
  // 204 and 304 answers carry no body, and Transfer-Encoding overrides Content-Length, so in these
  // cases the declared length is no measure. The last test also keeps the unsigned subtraction
  // below from wrapping round.
  if (request.method == "HEAD" || !declared || response.status_code == 204 || response.status_code == 304 ||
      FindHeader(response.headers, "Transfer-Encoding") || body_bytes >= *declared) {
    return nullptr;
  }
  // A declared 500 with 120 bytes received reports 380 bytes remaining.
  return Make<TransportError>(request.method, request.url,
                              "transfer closed with " + std::to_string(*declared - body_bytes) +
                                  " bytes remaining to read");
}

}  // namespace base::http
