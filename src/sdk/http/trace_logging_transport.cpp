/*
 * Surrounds one round trip with two trace entries. RoundTrip chooses the printer, goes straight to
 * the inner transport when that printer discards everything, and otherwise hands copies of the
 * header fields to the dump functions before and after the inner call.
 */
#include "sdk/http/trace_logging_transport.h"

#include "sdk/trace/dump.h"

namespace sdk::http {
namespace {

trace::HeaderList Fields(const base::http::Headers& headers) {
  trace::HeaderList out;
  out.reserve(headers.size());
  for (const auto& h : headers) out.emplace_back(h.name, h.value);
  return out;
}

}  // namespace

base::Result<base::http::Response> TraceLoggingTransport::RoundTrip(const base::http::Request& request) {
  // Holding a shared_ptr for the whole call keeps the chosen printer alive until the response
  // entry is written.
  const std::shared_ptr<trace::Printer> printer = printer_ ? printer_ : trace::Logger();
  // Trace off: the dumps would be rendered and masked only to be discarded,
  // which costs more than reading a large answer.
  if (dynamic_cast<const trace::NullLogger*>(printer.get()) != nullptr) return inner_->RoundTrip(request);
  // Taken once and given to both entries, so they carry the same start time.
  const auto start = trace::Clock::now();
  trace::TraceRequest(*printer, trace::RequestDump{request.method, request.url, Fields(request.headers), request.body,
                                                   nullptr},
                      start);
  auto response = inner_->RoundTrip(request);
  if (!response.ok()) return response;
  trace::TraceResponse(*printer,
                       trace::ResponseDump{response->status_code, response->reason, Fields(response->headers),
                                           response->body, nullptr},
                       start);
  return response;
}

}  // namespace sdk::http
