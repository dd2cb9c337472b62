// The transport over WinHTTP, the HTTP client every Windows has.
//
// One WinHTTP session per Transport, opened on the first request (and again
// only when the proxy chosen from the environment changes), so the
// connections it pools are reused by the requests of that Transport. The
// session is asynchronous: each step of a transfer (send, headers, every
// read) is started here and completes in WinHTTP's status callback, which
// sets an event. The transfer loop waits on that event together with the
// abort event (abort.h) and within the time left, so RequestAbort() and the
// bounds end a transfer at once: the request handle is closed, which cancels
// whatever WinHTTP is doing.
//
// WinHTTP knows only per-call time-outs. The bounds of TransportOptions are
// kept by the loop instead (time_limits.h), counted from the start of the request:
// connect_timeout until the server (or the proxy) is connected and, for
// https, the handshake done; tls_handshake_timeout from the connection to
// the request going out; timeout over everything; idle_timeout from the
// request going out or the last part of the answer. WinHTTP's own time-outs
// are set no shorter, as a backstop.
//
// What differs from libcurl:
// - A CA file (TransportOptions::ca_file) cannot be given to WinHTTP, which
//   verifies against the Windows certificate store only; a request with one
//   fails with a TransportError instead of silently trusting the system's
//   authorities. (The program itself never sets it; only the Linux tests of
//   the transport do.)
// - WinHTTP adds "Connection: Keep-Alive" to every request.
// - A write's new connection comes with a new session (WinHTTP pools
//   connections per session).
// - TCP keep-alive probes follow the system's settings (WinHTTP offers no
//   per-connection option on the Windows versions supported).
// - Only http proxies are supported (no socks or https proxy); another
//   scheme fails the request with a DialError, before any connection.
// - The caller's header fields go out before Host.
// - When WinHTTP refuses a certificate without naming the problem (Wine
//   does), a TLS handshake of its own (certificate_probe.h) names it; through
//   a proxy that is not done and the failure stays a plain TransportError.
//
// Wine 8's WinHTTP, where the Windows build is tested, differs from
// Windows': it ignores a proxy set on a request handle (hence the session
// per proxy), pools connections across sessions (so there a write's new
// session does not keep it off a connection a read left open), talks
// directly to a proxy whose host name is the server's (127.0.0.1 for both),
// and sends requests inside a CONNECT tunnel in absolute form
// ("GET https://host/path", the first one as HTTP/1.0).
#include "base/http/transport.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/http/abort.h"
#include "base/http/certificate_probe.h"
#include "base/http/proxy_environment.h"
#include "base/http/failure.h"
#include "base/http/request_dlls_windows.h"
#include "base/http/response_collector.h"
#include "base/http/time_limits.h"
#include "base/http/winhttp_failure.h"
#include "base/url.h"
#include "base/wide_windows.h"

namespace base::http {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct InternetHandle {
  const WinHttpApi* api = nullptr;
  HINTERNET h = nullptr;
  InternetHandle() = default;
  InternetHandle(const WinHttpApi* a, HINTERNET handle) : api(a), h(handle) {}
  ~InternetHandle() { Reset(); }
  InternetHandle(InternetHandle&& o) noexcept : api(o.api), h(std::exchange(o.h, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      api = o.api;
      h = std::exchange(o.h, nullptr);
    }
    return *this;
  }
  void Reset() {
    if (h != nullptr) api->WinHttpCloseHandle(std::exchange(h, nullptr));
  }
  explicit operator bool() const { return h != nullptr; }
};

// Header bytes to UTF-16 one for one: request fields are ASCII (the request
// check refuses control characters), and a byte of obs-text keeps its value.
std::wstring WidenBytes(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (unsigned char c : s) out += static_cast<wchar_t>(c);
  return out;
}

using Target = url::RequestTarget;

// One transfer's state, shared between the transfer loop and WinHTTP's
// status callback. The callback may still run after the loop has closed the
// request handle and returned, until WinHTTP reports the handle closing; the
// state keeps itself alive until then (`self`).
struct Call {
  Call() : step(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Call() {
    if (step != nullptr) ::CloseHandle(step);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  HANDLE step;  // auto-reset: set when the step under way completed
  std::shared_ptr<Call> self;

  // Progress, written by the callback.
  std::atomic<bool> connected{false};
  std::atomic<long long> connected_at_ms{0};  // since the start
  std::atomic<bool> sending{false};           // every handshake done, the request going out
  std::atomic<bool> request_sent{false};      // some of the request was written to the connection
  std::atomic<long long> sent_at_ms{-1};      // since the start: when it was
  std::atomic<bool> answer_started{false};
  std::atomic<unsigned long> secure_flags{0};
  Clock::time_point start;

  // The completion of the step under way.
  std::mutex mutex;
  DWORD completed = 0;  // WINHTTP_CALLBACK_STATUS_... of the completion
  DWORD error = 0;      // for REQUEST_ERROR
  DWORD bytes = 0;      // for READ_COMPLETE

  // Buffers WinHTTP reads from or writes to while a step is under way: they
  // must outlive a request handle closed in the middle of one.
  std::string body;
  char buffer[64 * 1024];
};

long long MillisSince(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD info_length) {
  auto* call = reinterpret_cast<Call*>(context);
  if (call == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
      call->connected_at_ms.store(MillisSince(call->start));
      call->connected.store(true);
      return;
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
      call->sending.store(true);
      return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_SENT:
      if (!call->request_sent.exchange(true)) call->sent_at_ms.store(MillisSince(call->start));
      return;
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
      if (info != nullptr && info_length >= sizeof(DWORD) && *static_cast<DWORD*>(info) > 0) {
        call->answer_started.store(true);
      }
      return;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      if (info != nullptr && info_length >= sizeof(DWORD)) call->secure_flags.fetch_or(*static_cast<DWORD*>(info));
      return;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      {
        std::lock_guard<std::mutex> lock(call->mutex);
        call->completed = status;
        if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR && info != nullptr) {
          call->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
        }
        if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) call->bytes = info_length;
      }
      ::SetEvent(call->step);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // The last notification for this request: the state may go.
      const std::shared_ptr<Call> last = std::move(call->self);
      return;
    }
    default:
      return;
  }
}

}  // namespace

struct Transport::Handles {
  std::wstring proxy_server;  // "host:port" of the session's proxy, empty for none
  InternetHandle session;
  // The connection handle of the last server, kept so that its pooled
  // connections serve the next request to the same server.
  InternetHandle connection;
  std::string connection_host;
  int connection_port = 0;
};

namespace {

template <class Kind>
ErrorPtr Fail(const Request& r, std::string detail, int code = 0) {
  return Make<Kind>(r.method, r.url, std::move(detail), code);
}

// The transfer of one request on an open request handle.
class Transfer {
 public:
  Transfer(const WinHttpApi* api, const Request& request, const TransportOptions& options, const Target& target,
           const std::optional<ProxyChoice>& proxy, HINTERNET handle, std::shared_ptr<Call> call)
      : api_(api), request_(request), options_(options), target_(target), proxy_(proxy), handle_(handle),
        call_(std::move(call)) {}

  ~Transfer() {
    // Closing cancels a step under way; the callback then still runs until
    // the handle-closing notification, which releases the shared state.
    if (handle_ != nullptr) api_->WinHttpCloseHandle(handle_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  Result<Response> Run() {
    Response response;
    ResponseCollector collector(response, options_.max_response_bytes);
    const DWORD length = static_cast<DWORD>(call_->body.size());
    if (!api_->WinHttpSendRequest(handle_, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                              length > 0 ? call_->body.data() : WINHTTP_NO_REQUEST_DATA, length, length,
                              reinterpret_cast<DWORD_PTR>(call_.get()))) {
      return Failure(::GetLastError());
    }
    if (ErrorPtr err = Await(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)) return err;
    call_->request_sent.store(true);
    heard_at_ms_ = MillisSince(call_->start);
    if (!api_->WinHttpReceiveResponse(handle_, nullptr)) return Failure(::GetLastError());
    if (ErrorPtr err = Await(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) return err;
    heard_at_ms_ = MillisSince(call_->start);
    call_->answer_started.store(true);
    if (ErrorPtr err = CollectHeaders(collector)) return err;
    if (ErrorPtr err = DeclaredTooLarge(request_, response, options_.max_response_bytes)) return err;
    if (request_.method != "HEAD") {
      for (;;) {
        if (!api_->WinHttpReadData(handle_, call_->buffer, sizeof call_->buffer, nullptr)) {
          return Failure(::GetLastError());
        }
        if (ErrorPtr err = Await(WINHTTP_CALLBACK_STATUS_READ_COMPLETE)) return err;
        heard_at_ms_ = MillisSince(call_->start);
        DWORD n = 0;
        {
          std::lock_guard<std::mutex> lock(call_->mutex);
          n = call_->bytes;
        }
        if (n == 0) break;
        body_bytes_ += n;
        if (!collector.OnBody(std::string_view(call_->buffer, n))) return TooLarge();
      }
    }
    if (collector.too_large()) return TooLarge();
    // A connection that closed before the declared length arrived ends the
    // read as the end of the body would.
    if (ErrorPtr err = CutShort(request_, response, body_bytes_)) return err;
    response.url = request_.url;
    return response;
  }

 private:
  ErrorPtr TooLarge() const {
    return BodyOverLimit(request_.method, request_.url, options_.max_response_bytes);
  }

  // The status line and the fields, from the raw header WinHTTP kept (lines
  // ended by CR LF, the empty line last).
  ErrorPtr CollectHeaders(ResponseCollector& collector) {
    DWORD size = 0;
    api_->WinHttpQueryHeaders(handle_, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
      return Fail<TransportError>(request_, "the response header could not be read");
    }
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!api_->WinHttpQueryHeaders(handle_, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                               &size, WINHTTP_NO_HEADER_INDEX)) {
      return Fail<TransportError>(request_, "the response header could not be read");
    }
    raw.resize(size / sizeof(wchar_t));
    const std::string text = Narrow(raw);
    std::size_t at = 0;
    while (at < text.size()) {
      auto end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      if (!collector.OnHeaderLine(std::string_view(text).substr(at, end - at))) return TooLarge();
      at = end;
    }
    return nullptr;
  }

  // Waits for the step under way to complete with `expected`, within the
  // bounds, or for the abort switch. Any other ending is returned as the error.
  ErrorPtr Await(DWORD expected) {
    const HANDLE abort_event = [] {
      const AbortWaitable w = AbortWaitHandle();
      return w == kNoAbortWaitable ? HANDLE{nullptr} : reinterpret_cast<HANDLE>(w);
    }();
    for (;;) {
      if (AbortRequested()) return Fail<AbortedError>(request_, "request aborted");
      TransferClock clock;
      clock.now_ms = MillisSince(call_->start);
      // Until the request can go out, the connect bound runs (libcurl counts
      // the handshakes in) and, once connected over https, the handshake
      // bound from the connection (to the proxy, if any: the CONNECT
      // exchange counts as well).
      const bool ready = call_->sending.load();
      clock.connecting = !ready;
      if (!ready && target_.scheme == "https" && call_->connected.load()) {
        clock.handshake_from_ms = call_->connected_at_ms.load();
      }
      // The idle bound, once the request is out: from then, or from the last
      // step that brought part of the answer. (Wine's WinHTTP completes the
      // send only once the answer begins: the request-sent notification
      // starts the clock.)
      clock.heard_at_ms = heard_at_ms_ >= 0 ? heard_at_ms_ : call_->sent_at_ms.load();
      // Without an abort event, the switch is looked at every second.
      const BoundCheck check = CheckBounds(bounds_, clock, abort_event != nullptr ? 60 * 60 * 1000 : 1000);
      if (check.ran_out != Bound::kNone) return BoundRanOut(check.ran_out, clock.now_ms);
      long long wait = check.wait_ms;
      // The request-sent notification sets no event: look again soon.
      if (clock.heard_at_ms < 0 && bounds_.idle_ms > 0) wait = std::min<long long>(wait, 50);
      HANDLE events[2] = {call_->step, abort_event};
      const DWORD count = abort_event != nullptr ? 2 : 1;
      const DWORD woke = ::WaitForMultipleObjects(count, events, FALSE, static_cast<DWORD>(std::max<long long>(wait, 1)));
      if (woke == WAIT_OBJECT_0) {
        DWORD completed = 0;
        DWORD error = 0;
        {
          std::lock_guard<std::mutex> lock(call_->mutex);
          completed = call_->completed;
          error = call_->error;
        }
        if (completed == expected) return nullptr;
        if (completed == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return Failure(error);
        return Fail<TransportError>(request_, "WinHTTP reported an unexpected step");
      }
      if (woke == WAIT_OBJECT_0 + 1 && !AbortRequested()) ResetAbortWaitHandle();
      if (woke == WAIT_FAILED) return Fail<TransportError>(request_, "waiting for the connection failed");
    }
  }

  // A bound the loop keeps ran out; struck before a connection stood, the
  // connect bound is a dial failure.
  ErrorPtr BoundRanOut(Bound bound, long long now_ms) const {
    FailureFacts facts = FailureFacts::Of(request_.method, request_.url,
                                          call_->connected.load() ? Phase::kConnected : Phase::kNothing);
    facts.fault = FaultOf(bound);
    facts.elapsed_ms = now_ms;
    facts.bytes_received = body_bytes_;
    facts.idle_ms = bounds_.idle_ms;
    return ClassifyFailure(facts);
  }

  ErrorPtr Failure(DWORD error) const {
    WinHttpFailure f;
    f.method = request_.method;
    f.url = request_.url;
    f.error = error;
    f.secure_flags = call_->secure_flags.load();
    f.via_proxy = proxy_.has_value();
    f.host = proxy_ ? proxy_->host : target_.host;
    f.port = proxy_ ? proxy_->port : target_.port;
    f.connected = call_->connected.load();
    f.answer_started = call_->answer_started.load();
    f.request_sent = call_->request_sent.load();
    f.elapsed_ms = MillisSince(call_->start);
    f.bytes_received = body_bytes_;
    if (error == ERROR_WINHTTP_SECURE_FAILURE_PROXY) f.error = ERROR_WINHTTP_SECURE_FAILURE;
    // A refusal that names no certificate problem (Wine's WinHTTP reports
    // every one as a secure-channel error): a handshake of our own, without
    // a request, tells which. Not through a proxy, whose tunnel it would
    // have to build as well.
    if ((f.error == ERROR_WINHTTP_SECURE_FAILURE || f.error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR) &&
        f.secure_flags == 0 && !proxy_ && options_.verify_certificates) {
      f.secure_flags = ProbeCertificateProblems(target_.host, target_.port, options_.connect_timeout);
    }
    return ClassifyWinHttpFailure(f);
  }

  const WinHttpApi* api_;
  const Request& request_;
  const TransportOptions& options_;
  const Target& target_;
  const std::optional<ProxyChoice>& proxy_;
  HINTERNET handle_;
  std::shared_ptr<Call> call_;
  const LoopBounds bounds_{options_.connect_timeout.count(), options_.tls_handshake_timeout.count(),
                           options_.timeout.count(), options_.idle_timeout.count()};
  std::size_t body_bytes_ = 0;
  long long heard_at_ms_ = -1;  // since the start: the request sent, or the last part of the answer
};

bool SetDword(const WinHttpApi* api, HINTERNET h, DWORD option, DWORD value) {
  return api->WinHttpSetOption(h, option, &value, sizeof value);
}

// WinHTTP's per-call time-out for a bound: never shorter than the bound
// (the transfer loop keeps it exactly); 0 = none.
int CallTimeout(milliseconds bound) {
  if (bound.count() <= 0) return 0;
  return static_cast<int>(std::min<long long>(bound.count() + 1000, INT_MAX));
}

}  // namespace

void Transport::HandlesDeleter::operator()(Handles* handles) const { delete handles; }

Result<Response> Transport::Send(const Request& request) {
  if (!options_.ca_file.empty()) {
    return Fail<TransportError>(request,
                                "a CA file cannot be used on Windows: certificates are verified against the "
                                "Windows certificate store");
  }
  const auto target = url::SplitRequestURL(request.url);
  if (!target.ok()) return Fail<TransportError>(request, "URL rejected: Malformed input to a URL function");

  const std::optional<ProxyChoice> proxy = ChooseProxy(request.url, ProcessEnv);
  if (proxy) {
    if (proxy->scheme != "http") {
      return Fail<DialError>(request, "Unsupported proxy scheme for '" + proxy->value + "'");
    }
    if (proxy->host.empty() || proxy->port == 0) {
      return Fail<DialError>(request, "Could not resolve proxy: " + proxy->value);
    }
  }

  // WinHTTP itself, loaded by the first request (request_dlls_windows.h).
  const auto loaded = LoadWinHttp();
  if (!loaded.ok()) return Fail<LibraryError>(request, MessageOf(loaded.error()));
  const WinHttpApi* const api = *loaded;

  // The proxy is the session's: WinHTTP (Wine's at least) takes a named proxy
  // only from the session, not from a request handle. A Transport keeps the
  // session of its last proxy choice, which normally never changes.
  // A write goes out on a new connection, never on a pooled one that WinHTTP
  // might find dead and send the request down again (transport.h). The pool
  // is the session's, so a write starts a new session.
  if (handles_ && !IsRead(request.method)) handles_.reset();
  const std::wstring proxy_server =
      proxy ? Widen(proxy->host.find(':') != std::string::npos ? "[" + proxy->host + "]" : proxy->host) + L":" +
                  std::to_wstring(proxy->port)
            : std::wstring();
  if (!handles_ || handles_->proxy_server != proxy_server) {
    std::unique_ptr<Handles, HandlesDeleter> h(new Handles);
    h->proxy_server = proxy_server;
    // No agent name: no User-Agent field unless the caller sets one. The
    // bypass list is empty: no_proxy was applied above.
    h->session = InternetHandle(api, api->WinHttpOpen(
        nullptr, proxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
        proxy ? h->proxy_server.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!h->session) return Fail<LibraryError>(request, "WinHTTP could not open a session", static_cast<int>(::GetLastError()));
    if (api->WinHttpSetStatusCallback(h->session.h, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
      return Fail<LibraryError>(request, "WinHTTP refused the status callback", static_cast<int>(::GetLastError()));
    }
    handles_ = std::move(h);
  }
  Handles& handles = *handles_;
  if (!handles.connection || handles.connection_host != target->host || handles.connection_port != target->port) {
    handles.connection.Reset();
    handles.connection = InternetHandle(
        api, api->WinHttpConnect(handles.session.h, Widen(target->host).c_str(), static_cast<INTERNET_PORT>(target->port), 0));
    if (!handles.connection) {
      return Fail<TransportError>(request, "WinHTTP could not prepare the connection",
                                  static_cast<int>(::GetLastError()));
    }
    handles.connection_host = target->host;
    handles.connection_port = target->port;
  }

  const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                      (target->scheme == "https" ? WINHTTP_FLAG_SECURE : 0);
  HINTERNET handle =
      api->WinHttpOpenRequest(handles.connection.h, WidenBytes(request.method).c_str(),
                           WidenBytes(target->path_and_query).c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (handle == nullptr) {
    return Fail<TransportError>(request, "WinHTTP refused the request", static_cast<int>(::GetLastError()));
  }
  auto call = std::make_shared<Call>();
  call->start = Clock::now();
  call->self = call;
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(call.get());
  if (call->step == nullptr || !api->WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    call->self.reset();  // no notification will come for it
    api->WinHttpCloseHandle(handle);
    return Fail<TransportError>(request, "WinHTTP refused the request", static_cast<int>(::GetLastError()));
  }
  Transfer transfer(api, request, options_, *target, proxy, handle, call);

  auto refused = [&] {
    return Fail<TransportError>(request, "WinHTTP refused the request", static_cast<int>(::GetLastError()));
  };
  // No redirects followed, no cookies kept, no authentication answered: the
  // caller sees every response as it came.
  if (!SetDword(api, handle, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES)) {
    return refused();
  }
  SetDword(api, handle, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
  if (!options_.verify_certificates && target->scheme == "https" &&
      !SetDword(api, handle, WINHTTP_OPTION_SECURITY_FLAGS,
                SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                    SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE)) {
    return refused();
  }
  if (proxy && !proxy->user.empty()) {
    const std::wstring user = Widen(proxy->user);
    const std::wstring password = Widen(proxy->password);
    api->WinHttpSetOption(handle, WINHTTP_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(user.c_str()),
                       static_cast<DWORD>(user.size()));
    api->WinHttpSetOption(handle, WINHTTP_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(password.c_str()),
                       static_cast<DWORD>(password.size()));
  }
  const int connect = CallTimeout(options_.connect_timeout);
  const int overall = CallTimeout(options_.timeout);
  if (!api->WinHttpSetTimeouts(handle, connect, connect, overall, overall)) return refused();
  SetDword(api, handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(overall));

  // The caller's fields, in order, then Content-Length where it belongs
  // (WinHTTP adds it itself only for a body that is not empty).
  std::wstring fields;
  for (const auto& h : request.headers) fields += WidenBytes(h.name) + L": " + WidenBytes(h.value) + L"\r\n";
  const bool with_body = SendsBody(request);
  if (with_body && request.body.empty()) fields += L"Content-Length: 0\r\n";
  if (!fields.empty() && !api->WinHttpAddRequestHeaders(handle, fields.c_str(), static_cast<DWORD>(fields.size()),
                                                     WINHTTP_ADDREQ_FLAG_ADD)) {
    return refused();
  }
  call->body = request.body;
  return transfer.Run();
}

}  // namespace base::http
