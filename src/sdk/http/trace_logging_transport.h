// An HTTP transport that writes every request (before sending) and every
// response (after it arrives) to the trace, masked, and forwards to an inner
// transport. A request that fails leaves only its request entry; the
// caller gets the inner transport's error unchanged.
#pragma once

#include <functional>
#include <memory>

#include "base/http/transport.h"
#include "sdk/trace/printer.h"

namespace sdk::http {

class TraceLoggingTransport final : public base::http::RoundTripper {
 public:
  // printer: where the entries go; null means the process-wide trace
  // printer as it is at each round trip (sdk::trace::Logger()).
  explicit TraceLoggingTransport(std::shared_ptr<base::http::RoundTripper> inner,
                                 std::shared_ptr<trace::Printer> printer = nullptr)
      : inner_(std::move(inner)), printer_(std::move(printer)) {}

  base::Result<base::http::Response> RoundTrip(const base::http::Request& request) override;

  base::http::RoundTripper& Inner() const { return *inner_; }

 private:
  std::shared_ptr<base::http::RoundTripper> inner_;
  std::shared_ptr<trace::Printer> printer_;
};

}  // namespace sdk::http
