// The HTTP/1.1 transport: one request out, one buffered response back.
//
//   base::http::Transport transport({.timeout = std::chrono::seconds(60)});
//   base::http::Request req{.method = "GET", .url = "https://host/v1/x",
//                           .headers = {{"Accept", "application/json"}}};
//   base::Result<base::http::Response> res = transport.RoundTrip(req);
//   if (!res.ok()) { if (base::Is<base::http::DialError>(res.error())) ...; }
//
// What goes on the wire: the method, the URL's path and query, Host, the
// caller's header fields exactly as given (order and letter case kept),
// Content-Length when there is a body (or the method is POST, PUT or PATCH),
// and the body. Nothing else: no Accept, no Accept-Encoding, no
// Content-Type, no Expect, no User-Agent unless the caller sets them.
// Response bodies are never decompressed and redirects are never followed:
// a 3xx is a response like any other.
//
// Proxies come from the environment, read for each request the way libcurl
// reads it: http_proxy (lower case only) for http URLs, https_proxy or
// HTTPS_PROXY for https URLs, all_proxy/ALL_PROXY as the fallback, and
// no_proxy/NO_PROXY for the hosts to reach directly. An https URL goes
// through an HTTP proxy as a CONNECT tunnel. proxy_environment.h makes the
// choice, and both transports apply it.
//
// Connections are kept open and reused by the reads of one Transport (for
// example the pages of a listing). A write (any method but GET and HEAD)
// always goes out on a new connection: an HTTP library sends a request again
// on its own when a reused connection turns out dead before any answer, and
// a write the server carried out before the connection died must not be
// carried out twice. A write whose connection closes after the request left
// and before any answer is a ConnectionClosedError with request_sent().
// A Transport is used by one thread at a time; separate Transports may run in
// parallel. Creating one costs nothing: libcurl is loaded on the first
// RoundTrip (curl_library.h; on Windows the WinHTTP session is opened then,
// transport_windows.cpp, which also lists what differs there). Transfers in
// flight stop at once on RequestAbort() (abort.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/http/errors.h"
#include "base/http/message.h"

namespace base::http {

// Anything that turns a request into a response: the transport below, and
// wrappers around it (tracing) that forward to an inner RoundTripper.
class RoundTripper {
 public:
  virtual ~RoundTripper() = default;
  // The response, whatever its status code, or one of the errors of errors.h.
  virtual Result<Response> RoundTrip(const Request& request) = 0;
};

struct TransportOptions {
  // Name resolution, TCP connect and, for https, the TLS handshake together.
  // Running out before a connection stands is a DialError. Zero = libcurl's
  // default (300 s).
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  // TCP keep-alive: idle time before the first probe and between probes
  // (whole seconds, at least one).
  std::chrono::milliseconds keep_alive{std::chrono::seconds(30)};
  // Bound on the TLS handshake, counted from the moment the TCP connection
  // stands (through a proxy: from the connection to the proxy, so the CONNECT
  // exchange counts as well). Zero = none.
  std::chrono::milliseconds tls_handshake_timeout{std::chrono::seconds(10)};
  // Bound on the whole exchange, from the start to the last body byte
  // (a TimeoutError). Zero = none.
  std::chrono::milliseconds timeout{0};
  // Bound on the silence of the server once the request has gone out: no
  // byte of the answer for this long ends the exchange as the overall
  // time-out does (a TimeoutError). Zero = none.
  std::chrono::milliseconds idle_timeout{0};
  // Check the server's certificate chain and host name (https).
  bool verify_certificates = true;
  // A PEM file of trusted authorities to use instead of the system's; empty
  // = the system's. Not on Windows, where WinHTTP takes no such file: a
  // request with one fails there (transport_windows.cpp).
  std::string ca_file = {};
  // Largest response body accepted; a larger one ends the transfer with a
  // ResponseTooLargeError.
  std::size_t max_response_bytes = std::size_t{64} << 20;
};

class Transport final : public RoundTripper {
 public:
  explicit Transport(TransportOptions options = {});
  ~Transport() override;
  Transport(Transport&&) noexcept;
  Transport& operator=(Transport&&) noexcept;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  Result<Response> RoundTrip(const Request& request) override;

  const TransportOptions& options() const { return options_; }
  // Changes the overall time-out (TransportOptions::timeout) for the
  // requests that follow, for example to what is left of a deadline.
  void SetTimeout(std::chrono::milliseconds timeout) { options_.timeout = timeout; }

 private:
  struct Handles;
  // Defined with Handles, by each system's transport.
  struct HandlesDeleter {
    void operator()(Handles* handles) const;
  };
  // The system's own part of RoundTrip, once the request passed the checks
  // every transport makes (transport.cpp).
  Result<Response> Send(const Request& request);

  TransportOptions options_;
  std::unique_ptr<Handles, HandlesDeleter> handles_;  // libcurl's or WinHTTP's handles, made on the first request
};

}  // namespace base::http
