// What every transport does before its library sees a request; the rest is
// each system's own (transport_posix.cpp, transport_windows.cpp).
#include "base/http/transport.h"

#include "base/http/abort.h"
#include "base/http/request_check.h"

namespace base::http {

Transport::Transport(TransportOptions options) : options_(std::move(options)) {}
Transport::~Transport() = default;
Transport::Transport(Transport&&) noexcept = default;
Transport& Transport::operator=(Transport&&) noexcept = default;

Result<Response> Transport::RoundTrip(const Request& request) {
  if (ErrorPtr err = CheckRequest(request)) return err;
  if (AbortRequested()) return Make<AbortedError>(request.method, request.url, "request aborted");
  return Send(request);
}

}  // namespace base::http
