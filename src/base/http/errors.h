// What can go wrong on one round trip, as error kinds (base::As<Kind>(err)).
//
// Every error the transport returns is a TransportError; a plain
// TransportError is the "other" kind. The kinds:
//
//   DialError              name resolution or connection failed (also to the proxy,
//                          and the connect time-out); url() names the request URL
//   TimeoutError           the overall time-out or the TLS handshake bound ran out
//   AbortedError           the process asked for all transfers to stop (abort.h)
//   CertificateError       the server's certificate was refused; as such, any
//                          reason other than the two below (expired, not yet
//                          valid, not allowed to sign, ...)
//     UnknownAuthorityError    signed by an authority that is not trusted
//     HostnameMismatchError    not valid for the requested host name
//   ResponseTooLargeError  the response exceeded the transport's size limit
//   ConnectionClosedError  the connection was closed or reset before any byte of
//                          the answer arrived (an empty reply, a reset while
//                          sending or waiting); the server may never have seen
//                          the request, or saw it and could not answer.
//                          request_sent() tells whether any of the request
//                          had gone out: if so, the server may have carried
//                          it out
//   LibraryError           libcurl could not be loaded or initialised (on Windows:
//                          WinHTTP could not be loaded from the system folder,
//                          or no WinHTTP session could be opened)
//
// The two certificate kinds derive from CertificateError, so test for them
// before testing for CertificateError itself.
#pragma once

#include <string>
#include <utility>

#include "base/error.h"

namespace base::http {

class TransportError : public virtual Error {
 public:
  TransportError(std::string method, std::string url, std::string detail, int code = 0);

  // METHOD "url": detail — a password in the URL is shown as xxxxx.
  std::string Message() const override;

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  // What went wrong, in libcurl's words where libcurl noticed it (the
  // Windows transport uses the same words for the same failures).
  const std::string& detail() const { return detail_; }
  // libcurl's result code (CURLcode; on Windows WinHTTP's error code), 0 when
  // the transport itself decided.
  int code() const { return code_; }

 private:
  std::string method_;
  std::string url_;
  std::string detail_;
  int code_;
};

class DialError : public TransportError {
  using TransportError::TransportError;
};

// Also a base::TimeoutError, so callers above the transport recognise it
// without knowing this layer.
class TimeoutError : public TransportError, public base::TimeoutError {
 public:
  using TransportError::TransportError;
  std::string Message() const override { return TransportError::Message(); }
};

class AbortedError : public TransportError {
  using TransportError::TransportError;
};

class ResponseTooLargeError : public TransportError {
  using TransportError::TransportError;
};

class ConnectionClosedError : public TransportError {
 public:
  ConnectionClosedError(std::string method, std::string url, std::string detail, int code, bool request_sent)
      : TransportError(std::move(method), std::move(url), std::move(detail), code), request_sent_(request_sent) {}
  bool request_sent() const { return request_sent_; }

 private:
  bool request_sent_;
};

class LibraryError : public TransportError {
  using TransportError::TransportError;
};

class CertificateError : public TransportError {
 public:
  CertificateError(std::string method, std::string url, std::string detail, int code, long verify_result)
      : TransportError(std::move(method), std::move(url), std::move(detail), code), verify_result_(verify_result) {}
  // OpenSSL's X509 verification result (X509_V_ERR_...), 0 when the chain
  // verified and a later check refused the certificate. On Windows:
  // WinHTTP's secure-failure flags (WINHTTP_CALLBACK_STATUS_FLAG_...).
  long verify_result() const { return verify_result_; }

 private:
  long verify_result_;
};

class UnknownAuthorityError : public CertificateError {
  using CertificateError::CertificateError;
};

class HostnameMismatchError : public CertificateError {
  using CertificateError::CertificateError;
};

// The detail of a TimeoutError for a server silent for idle_ms since the
// request went out (or since its last byte).
std::string IdleTimeoutText(long long idle_ms, unsigned long long bytes_received);

// The URL with the password of its user information, if any, replaced by xxxxx.
std::string RedactURL(const std::string& url);

}  // namespace base::http
