#include "base/http/transport.h"

#include <chrono>

#include "base/http/abort.h"
#include "base/http/curl_failure.h"
#include "base/http/curl_library.h"
#include "base/http/failure.h"
#include "base/http/time_limits.h"
#include "base/http/transfer_setup.h"

namespace base::http {

struct Transport::Handles {
  const CurlApi* api = nullptr;
  // The multi handle holds the connection cache, so connections outlive one
  // request; the easy handle is reset and reused for every request.
  MultiHandle multi;
  EasyHandle easy;
};

namespace {

using Clock = std::chrono::steady_clock;

template <class Kind>
ErrorPtr Fail(const Request& r, std::string detail, int code = 0) {
  return Make<Kind>(r.method, r.url, std::move(detail), code);
}

curl_off_t InfoOff(const CurlApi& api, CURL* easy, CURLINFO info) {
  curl_off_t v = 0;
  return api.easy_getinfo(easy, info, &v) == CURLE_OK ? v : 0;
}

long InfoLong(const CurlApi& api, CURL* easy, CURLINFO info) {
  long v = 0;
  return api.easy_getinfo(easy, info, &v) == CURLE_OK ? v : 0;
}

// Drives one transfer to its end. Returns an error when the transport itself
// ended it (abort, handshake or idle bound, a multi-interface failure);
// otherwise null, with libcurl's result in `result`.
//
// The transfer runs on the multi interface so that the wait also watches the
// abort pipe: RequestAbort() wakes it at once, instead of at libcurl's next
// progress call up to a second later.
//
// libcurl keeps the connect and overall bounds (CURLOPT_CONNECTTIMEOUT_MS,
// CURLOPT_TIMEOUT_MS), but has no separate TLS handshake time-out: its
// connect time-out covers resolve, TCP connect and handshake together. The
// handshake bound is kept here instead, from the first TLS record sent until
// libcurl is ready to send the request (HandshakeWatch); through an HTTP
// proxy that is the handshake with the server inside the tunnel.
// The idle bound is kept here too: from the request going out, the clock
// restarts whenever libcurl has counted another byte of the answer.
ErrorPtr Run(const CurlApi& api, CURLM* multi, CURL* easy, const Request& request, const TransportOptions& options,
             const HandshakeWatch& watch, CURLcode& result) {
  if (api.multi_add_handle(multi, easy) != CURLM_OK) {
    return Fail<TransportError>(request, "libcurl could not start the transfer");
  }
  const AbortWaitable wake_handle = AbortWaitHandle();
  const int wake_fd = wake_handle == kNoAbortWaitable ? -1 : static_cast<int>(wake_handle);
  curl_waitfd wake{wake_fd, CURL_WAIT_POLLIN, 0};
  const LoopBounds bounds{.tls_handshake_ms = options.tls_handshake_timeout.count(),
                          .idle_ms = options.idle_timeout.count()};
  const Clock::time_point start = Clock::now();
  TransferClock clock;
  curl_off_t bytes_seen = 0;
  ErrorPtr stopped;
  for (bool done = false; !done && !stopped;) {
    int running = 0;
    if (const CURLMcode mc = api.multi_perform(multi, &running); mc != CURLM_OK) {
      stopped = Fail<TransportError>(request, api.multi_strerror(mc));
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = api.multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (AbortRequested()) {
      stopped = Fail<AbortedError>(request, "request aborted");
      break;
    }
    clock.now_ms = MillisBetween(start, Clock::now());
    clock.handshake_from_ms = watch.started && !watch.ready ? MillisBetween(start, watch.started_at) : -1;
    if (watch.request_sent) {
      const curl_off_t bytes = InfoOff(api, easy, CURLINFO_SIZE_DOWNLOAD_T) + InfoLong(api, easy, CURLINFO_HEADER_SIZE);
      if (clock.heard_at_ms < 0 || bytes != bytes_seen) {
        bytes_seen = bytes;
        clock.heard_at_ms = clock.now_ms;
      }
    }
    // libcurl shortens the wait to its own next time-out.
    const BoundCheck check = CheckBounds(bounds, clock, 1000);
    if (check.ran_out != Bound::kNone) {
      FailureFacts facts = FailureFacts::Of(request.method, request.url, Phase::kConnected);
      facts.fault = FaultOf(check.ran_out);
      facts.code = check.ran_out == Bound::kIdle ? CURLE_OPERATION_TIMEDOUT : 0;
      facts.idle_ms = bounds.idle_ms;
      facts.bytes_received = static_cast<std::size_t>(InfoOff(api, easy, CURLINFO_SIZE_DOWNLOAD_T));
      stopped = ClassifyFailure(facts);
      break;
    }
    wake.revents = 0;
    if (api.multi_poll(multi, wake_fd >= 0 ? &wake : nullptr, wake_fd >= 0 ? 1 : 0, static_cast<int>(check.wait_ms),
                       nullptr) != CURLM_OK) {
      stopped = Fail<TransportError>(request, "waiting for the connection failed");
      break;
    }
    if (wake.revents != 0 && !AbortRequested()) ResetAbortWaitHandle();
  }
  // Removing an unfinished transfer closes its connection; a finished one
  // leaves the connection in the cache for the next request.
  api.multi_remove_handle(multi, easy);
  return stopped;
}

ErrorPtr FailureOf(const CurlApi& api, CURL* easy, const Request& request, const TransportOptions& options,
                   const TransferState& state, const Response& response, CURLcode result) {
  if (state.collector.too_large()) {
    return BodyOverLimit(request.method, request.url, options.max_response_bytes, result);
  }
  CurlFailure f;
  f.method = request.method;
  f.url = request.url;
  f.code = result;
  f.verify_result = InfoLong(api, easy, CURLINFO_SSL_VERIFYRESULT);
  // libcurl records the connect time only once every handshake is done, so
  // a TLS handshake under way also shows that the connection stood.
  f.connected = state.watch.started || InfoOff(api, easy, CURLINFO_CONNECT_TIME_T) > 0 ||
                InfoOff(api, easy, CURLINFO_PRETRANSFER_TIME_T) > 0;
  f.connect_timed_out = result == CURLE_OPERATION_TIMEDOUT && !f.connected && ConnectBoundComesFirst(options);
  // Whatever libcurl counted of the answer, or a status line it handed over.
  f.answer_started = InfoLong(api, easy, CURLINFO_HEADER_SIZE) > 0 ||
                     InfoOff(api, easy, CURLINFO_SIZE_DOWNLOAD_T) > 0 || response.status_code != 0;
  f.request_sent = state.watch.request_sent;
  f.detail = state.error_buffer[0] != '\0' ? std::string(state.error_buffer) : std::string(api.easy_strerror(result));
  return ClassifyCurlFailure(f);
}

}  // namespace

void Transport::HandlesDeleter::operator()(Handles* handles) const { delete handles; }

Result<Response> Transport::Send(const Request& request) {
  if (!handles_) {
    auto api = LoadCurl();
    if (!api.ok()) return Fail<LibraryError>(request, api.error()->Message());
    std::unique_ptr<Handles, HandlesDeleter> h(new Handles);
    h->api = *api;
    h->multi = MultiHandle(h->api, h->api->multi_init());
    h->easy = EasyHandle(h->api, h->api->easy_init());
    if (!h->multi || !h->easy) return Fail<LibraryError>(request, "libcurl could not create a transfer");
    handles_ = std::move(h);
  }
  const CurlApi& api = *handles_->api;
  CURL* easy = handles_->easy.get();
  api.easy_reset(easy);

  Response response;
  TransferState state(api, response, options_.max_response_bytes);
  if (const CURLcode rc = SetUpTransfer(api, easy, request, options_, state); rc != CURLE_OK) {
    return Fail<TransportError>(request, std::string("libcurl refused the request: ") + api.easy_strerror(rc), rc);
  }
  CURLcode result = CURLE_OK;
  if (ErrorPtr stopped = Run(api, handles_->multi.get(), easy, request, options_, state.watch, result)) return stopped;
  if (result != CURLE_OK) return FailureOf(api, easy, request, options_, state, response, result);

  response.status_code = static_cast<int>(InfoLong(api, easy, CURLINFO_RESPONSE_CODE));
  char* effective = nullptr;
  if (api.easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
    response.url = effective;
  } else {
    response.url = request.url;
  }
  return response;
}

}  // namespace base::http
