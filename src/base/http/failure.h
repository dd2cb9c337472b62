// From what is known about a failed transfer to one of the transport's error
// kinds (errors.h) and its text. Each transport only translates its library's
// codes into these facts (curl_failure.h, winhttp_failure.h); the decision is
// taken here, once, so that both systems end the same failure the same way.
//
// The texts are libcurl's words. A transport whose library wrote its own
// text (libcurl's error buffer) passes it as `detail`; without one, the text
// is written here from the facts, in the words libcurl would have used.
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"
#include "base/http/message.h"

namespace base::http {

// How far the exchange had come when it failed.
enum class Phase {
  kNothing,        // no connection stood
  kConnected,      // a connection (to the server or the proxy) stood
  kSent,           // some of the request had gone out
  kAnswerStarted,  // some byte of the answer had arrived
};

// What the system said went wrong.
enum class SystemFault {
  kOther,              // anything else: a plain TransportError
  kResolveHost,        // the server's name did not resolve
  kResolveProxy,       // the proxy's name did not resolve
  kConnect,            // the connection was refused or could not be made
  kConnectTimeout,     // the connect bound ran out (a dial failure before a connection stood)
  kTimeout,            // the overall bound ran out
  kIdleTimeout,        // the server was silent for the idle bound
  kHandshakeTimeout,   // the TLS handshake bound ran out
  kClosed,             // the connection was closed or reset
  kCertificate,        // the server's certificate was refused (see CertificateVerdict)
  kSecureChannel,      // the TLS exchange failed without naming a certificate problem
  kTooLarge,           // the response was larger than the limit
  kAborted,            // the process asked for all transfers to stop
};

// Why a certificate was refused.
enum class CertificateVerdict {
  kRefused,             // another reason, or none named
  kUntrustedAuthority,  // the chain does not lead to a trusted root
  kHostnameMismatch,    // not valid for the host name
  kExpired,
  kRevoked,
  kWrongUsage,
};

struct FailureFacts {
  std::string method;
  std::string url;
  Phase phase = Phase::kNothing;
  SystemFault fault = SystemFault::kOther;
  CertificateVerdict verdict = CertificateVerdict::kRefused;
  int code = 0;                    // the library's own code, kept on the error
  long verify_result = 0;          // the library's certificate verdict, kept on a CertificateError
  std::string detail;              // the library's own text; empty = written here
  std::string host;                // the host dialled: the proxy's when there is one
  int port = 0;
  long long elapsed_ms = 0;        // since the transfer started
  std::size_t bytes_received = 0;  // of the body
  long long idle_ms = 0;           // the idle bound, for kIdleTimeout

  // The facts of a failure of `method` on `url` after `phase`, the rest unknown yet.
  static FailureFacts Of(std::string method, std::string url, Phase phase);
};

// How far the exchange came, from what a transport saw of it. A request that
// went out had a connection, whether or not the library reported connecting
// (WinHTTP does not for a pooled one).
Phase PhaseReached(bool connected, bool request_sent, bool answer_started);

[[nodiscard]] ErrorPtr ClassifyFailure(const FailureFacts& facts);

// libcurl's texts for the two time-outs: the connect time-out (a DialError)
// and the overall one (a TimeoutError).
std::string ConnectTimeoutText(long long elapsed_ms);
std::string OverallTimeoutText(long long elapsed_ms, std::size_t bytes_received);

// The ResponseTooLargeError of a body that grew past `limit` while it was read.
[[nodiscard]] ErrorPtr BodyOverLimit(const std::string& method, const std::string& url, std::size_t limit,
                                     int code = 0);

// For a transport whose library does not keep them itself, the answer's
// rules as libcurl keeps them: a declared Content-Length over the limit is
// refused before any of the body is read, and a body that ended short of its
// declared length (the connection closed early) is refused, never handed on
// as a whole one. Null when the answer passes.
[[nodiscard]] ErrorPtr DeclaredTooLarge(const Request& request, const Response& response, std::size_t limit);
[[nodiscard]] ErrorPtr CutShort(const Request& request, const Response& response, unsigned long long body_bytes);

}  // namespace base::http
