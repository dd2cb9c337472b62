#include "base/http/transport.h"

#include <algorithm>
#include <chrono>

#include "base/http/abort.h"
#include "base/http/curl_failure.h"
#include "base/http/curl_library.h"
#include "base/http/request_check.h"
#include "base/http/response_collector.h"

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

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<ResponseCollector*>(user);
  return c->OnHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<ResponseCollector*>(user);
  return c->OnBody(std::string_view(data, size * count)) ? size * count : 0;
}

// Marks the two ends of the TLS handshake: libcurl hands the first TLS
// record it sends (the client hello) to the debug callback, and calls the
// pre-request callback once every handshake is done, just before the
// request goes out (on a reused connection at once).
struct HandshakeWatch {
  bool started = false;
  Clock::time_point started_at;
  bool ready = false;
};

int OnDebug(CURL*, curl_infotype type, char*, size_t, void* user) {
  auto* w = static_cast<HandshakeWatch*>(user);
  if (type == CURLINFO_SSL_DATA_OUT && !w->started) {
    w->started = true;
    w->started_at = Clock::now();
  }
  return 0;
}

int OnPrerequest(void* user, char*, char*, int, int) {
  static_cast<HandshakeWatch*>(user)->ready = true;
  return CURL_PREREQFUNC_OK;
}

long WholeSeconds(std::chrono::milliseconds d) {
  return std::max<long>(1, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(d).count()));
}

// Sets the options of one request on a freshly reset easy handle; remembers
// the first option libcurl refuses.
class Setter {
 public:
  Setter(const CurlApi& api, CURL* easy) : api_(api), easy_(easy) {}

  void Long(CURLoption opt, long v) { Check(api_.easy_setopt(easy_, opt, v)); }
  void Off(CURLoption opt, curl_off_t v) { Check(api_.easy_setopt(easy_, opt, v)); }
  void Ptr(CURLoption opt, const void* v) { Check(api_.easy_setopt(easy_, opt, v)); }
  void Text(CURLoption opt, const std::string& v) { Check(api_.easy_setopt(easy_, opt, v.c_str())); }
  template <class F>
  void Callback(CURLoption opt, F* v) {
    Check(api_.easy_setopt(easy_, opt, v));
  }

  CURLcode failure() const { return failure_; }

 private:
  void Check(CURLcode rc) {
    if (rc != CURLE_OK && failure_ == CURLE_OK) failure_ = rc;
  }
  const CurlApi& api_;
  CURL* easy_;
  CURLcode failure_ = CURLE_OK;
};

// The header lines handed to libcurl: the caller's fields as given, then
// blank overrides that keep libcurl from adding fields the caller did not
// ask for ("Name:" removes a field libcurl would add; "Name;" sends a field
// with an empty value).
bool BuildHeaderList(const Request& r, HeaderList& list) {
  for (const auto& h : r.headers) {
    if (!list.Append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value)) return false;
  }
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!FindHeader(r.headers, name) && !list.Append(std::string(name) + ":")) return false;
  }
  return true;
}

curl_off_t InfoOff(const CurlApi& api, CURL* easy, CURLINFO info) {
  curl_off_t v = 0;
  if (api.easy_getinfo(easy, info, &v) != CURLE_OK) return 0;
  return v;
}

template <class Kind>
ErrorPtr Fail(const Request& r, std::string detail, int code = 0) {
  return Make<Kind>(r.method, r.url, std::move(detail), code);
}

long InfoLong(const CurlApi& api, CURL* easy, CURLINFO info) {
  long v = 0;
  if (api.easy_getinfo(easy, info, &v) != CURLE_OK) return 0;
  return v;
}

}  // namespace

Transport::Transport(TransportOptions options) : options_(std::move(options)) {}
Transport::~Transport() = default;
Transport::Transport(Transport&&) noexcept = default;
Transport& Transport::operator=(Transport&&) noexcept = default;

Result<Response> Transport::RoundTrip(const Request& request) {
  if (ErrorPtr err = CheckRequest(request)) return err;
  if (AbortRequested()) return Fail<AbortedError>(request, "request aborted");

  if (!handles_) {
    auto api = LoadCurl();
    if (!api.ok()) return Fail<LibraryError>(request, api.error()->Message());
    auto h = std::make_unique<Handles>();
    h->api = *api;
    h->multi = MultiHandle(h->api, h->api->multi_init());
    h->easy = EasyHandle(h->api, h->api->easy_init());
    if (!h->multi || !h->easy) return Fail<LibraryError>(request, "libcurl could not create a transfer");
    handles_ = std::move(h);
  }
  const CurlApi& api = *handles_->api;
  CURL* easy = handles_->easy.get();
  CURLM* multi = handles_->multi.get();
  api.easy_reset(easy);

  Response response;
  ResponseCollector collector(response, options_.max_response_bytes);
  char error_buffer[CURL_ERROR_SIZE] = {};
  HeaderList headers(&api);
  if (!BuildHeaderList(request, headers)) return Fail<TransportError>(request, "out of memory");

  Setter set(api, easy);
  set.Text(CURLOPT_URL, request.url);
  set.Text(CURLOPT_PROTOCOLS_STR, "http,https");
  set.Long(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  set.Long(CURLOPT_PATH_AS_IS, 1L);  // the path goes out as given, "." and ".." included
  set.Long(CURLOPT_NOSIGNAL, 1L);
  set.Long(CURLOPT_FOLLOWLOCATION, 0L);
  // No CURLOPT_ACCEPT_ENCODING: nothing asks for compression; and nothing
  // that a server compresses anyway is decoded.
  set.Long(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // CURLOPT_PROXY and CURLOPT_NOPROXY stay unset, so libcurl takes both from
  // the environment for every request.
  set.Long(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);  // a proxy's CONNECT answer is not the response
  set.Long(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  if (options_.timeout.count() > 0) set.Long(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  set.Long(CURLOPT_TCP_KEEPALIVE, 1L);
  set.Long(CURLOPT_TCP_KEEPIDLE, WholeSeconds(options_.keep_alive));
  set.Long(CURLOPT_TCP_KEEPINTVL, WholeSeconds(options_.keep_alive));
  set.Long(CURLOPT_SSL_VERIFYPEER, options_.verify_certificates ? 1L : 0L);
  set.Long(CURLOPT_SSL_VERIFYHOST, options_.verify_certificates ? 2L : 0L);
  if (!options_.ca_file.empty()) set.Text(CURLOPT_CAINFO, options_.ca_file);
  set.Off(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_response_bytes));
  set.Ptr(CURLOPT_ERRORBUFFER, error_buffer);
  set.Ptr(CURLOPT_HTTPHEADER, headers.get());
  set.Callback(CURLOPT_HEADERFUNCTION, OnHeader);
  set.Ptr(CURLOPT_HEADERDATA, &collector);
  set.Callback(CURLOPT_WRITEFUNCTION, OnWrite);
  set.Ptr(CURLOPT_WRITEDATA, &collector);
  HandshakeWatch watch;
  set.Long(CURLOPT_VERBOSE, 1L);  // only so that TLS records reach OnDebug; nothing is printed
  set.Callback(CURLOPT_DEBUGFUNCTION, OnDebug);
  set.Ptr(CURLOPT_DEBUGDATA, &watch);
  set.Callback(CURLOPT_PREREQFUNCTION, OnPrerequest);
  set.Ptr(CURLOPT_PREREQDATA, &watch);
  const bool with_body =
      !request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (request.method == "HEAD") {
    set.Long(CURLOPT_NOBODY, 1L);
  } else if (with_body) {
    set.Long(CURLOPT_POST, 1L);
    set.Off(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set.Ptr(CURLOPT_POSTFIELDS, request.body.data());
    if (request.method != "POST") set.Text(CURLOPT_CUSTOMREQUEST, request.method);
  } else {
    set.Long(CURLOPT_HTTPGET, 1L);
    if (request.method != "GET") set.Text(CURLOPT_CUSTOMREQUEST, request.method);
  }
  if (set.failure() != CURLE_OK) {
    return Fail<TransportError>(request, std::string("libcurl refused an option: ") + api.easy_strerror(set.failure()),
                set.failure());
  }

  // The transfer runs on the multi interface so that the wait can also watch
  // the abort pipe: RequestAbort() ends it at once instead of at libcurl's
  // next progress call.
  //
  // libcurl has no separate TLS handshake time-out: CURLOPT_CONNECTTIMEOUT
  // covers resolve, TCP connect and handshake together (30 s here). The
  // handshake bound is kept by this loop instead, from the first TLS record
  // sent until libcurl is ready to send the request (HandshakeWatch). Through
  // an HTTP proxy that is the handshake with the server inside the tunnel.
  const auto tls_bound = options_.tls_handshake_timeout;
  if (api.multi_add_handle(multi, easy) != CURLM_OK) {
    return Fail<TransportError>(request, "libcurl could not start the transfer");
  }
  const int wake_fd = AbortWakeFd();
  curl_waitfd wake{wake_fd, CURL_WAIT_POLLIN, 0};
  ErrorPtr stopped;
  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done && !stopped) {
    int running = 0;
    const CURLMcode mc = api.multi_perform(multi, &running);
    if (mc != CURLM_OK) {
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
    auto wait = std::chrono::milliseconds(1000);
    if (tls_bound.count() > 0 && watch.started && !watch.ready) {
      const auto deadline = watch.started_at + tls_bound;
      const auto now = Clock::now();
      if (now >= deadline) {
        stopped = Fail<TimeoutError>(request, "TLS handshake timeout");
        break;
      }
      wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
    wake.revents = 0;
    if (api.multi_poll(multi, wake_fd >= 0 ? &wake : nullptr, wake_fd >= 0 ? 1 : 0, static_cast<int>(wait.count()),
                       nullptr) != CURLM_OK) {
      stopped = Fail<TransportError>(request, "waiting for the connection failed");
      break;
    }
    if (wake.revents != 0 && !AbortRequested()) DrainAbortWakeFd();
  }
  // Removing an unfinished transfer closes its connection; a finished one
  // leaves the connection in the cache for the next request.
  api.multi_remove_handle(multi, easy);
  if (stopped) return stopped;

  if (result != CURLE_OK) {
    if (collector.too_large()) {
      return Fail<ResponseTooLargeError>(request, "response larger than " + std::to_string(options_.max_response_bytes) + " bytes", result);
    }
    CurlFailure f;
    f.method = request.method;
    f.url = request.url;
    f.code = result;
    f.verify_result = InfoLong(api, easy, CURLINFO_SSL_VERIFYRESULT);
    // libcurl records the connect time only once every handshake is done, so
    // a started TLS handshake also counts as a connection that stood.
    const bool connected = watch.started || InfoOff(api, easy, CURLINFO_CONNECT_TIME_T) > 0 ||
                           InfoOff(api, easy, CURLINFO_PRETRANSFER_TIME_T) > 0;
    f.connect_timed_out = result == CURLE_OPERATION_TIMEDOUT && !connected &&
                          (options_.timeout.count() <= 0 || options_.timeout > options_.connect_timeout);
    f.detail = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(api.easy_strerror(result));
    return ClassifyCurlFailure(f);
  }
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
