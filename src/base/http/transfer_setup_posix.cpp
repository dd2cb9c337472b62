#include "base/http/transfer_setup.h"

#include <algorithm>
#include <optional>

#include "base/http/proxy_environment.h"

namespace base::http {
namespace {

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<ResponseCollector*>(user);
  return c->OnHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<ResponseCollector*>(user);
  return c->OnBody(std::string_view(data, size * count)) ? size * count : 0;
}

int OnDebug(CURL*, curl_infotype type, char*, size_t, void* user) {
  auto* w = static_cast<HandshakeWatch*>(user);
  if (type == CURLINFO_SSL_DATA_OUT && !w->started) {
    w->started = true;
    w->started_at = std::chrono::steady_clock::now();
  }
  if (type == CURLINFO_HEADER_OUT) w->request_sent = true;
  return 0;
}

int OnPrerequest(void* user, char*, char*, int, int) {
  static_cast<HandshakeWatch*>(user)->ready = true;
  return CURL_PREREQFUNC_OK;
}

// libcurl's receive buffer, allocated once per handle: the pages of a
// listing (50 records, about 21 KB) fit in it.
constexpr long kReceiveBufferBytes = 64 * 1024;

long Millis(std::chrono::milliseconds d) { return static_cast<long>(d.count()); }

long WholeSeconds(std::chrono::milliseconds d) {
  return std::max<long>(1, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(d).count()));
}

// Sets options and remembers the first one libcurl refuses.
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

// The caller's fields as given ("Name;" is libcurl's way to send an empty
// value), then blank overrides ("Name:") that keep libcurl from adding an
// Accept, a form Content-Type or an Expect the caller did not ask for.
bool BuildHeaderList(const Request& r, HeaderList& list) {
  for (const auto& h : r.headers) {
    if (!list.Append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value)) return false;
  }
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!FindHeader(r.headers, name) && !list.Append(std::string(name) + ":")) return false;
  }
  return true;
}

void SetMethodAndBody(Setter& set, const Request& r) {
  const bool with_body = SendsBody(r);
  if (r.method == "HEAD") {
    set.Long(CURLOPT_NOBODY, 1L);
  } else if (with_body) {
    set.Long(CURLOPT_POST, 1L);
    set.Off(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    set.Ptr(CURLOPT_POSTFIELDS, r.body.data());
    if (r.method != "POST") set.Text(CURLOPT_CUSTOMREQUEST, r.method);
  } else {
    set.Long(CURLOPT_HTTPGET, 1L);
    if (r.method != "GET") set.Text(CURLOPT_CUSTOMREQUEST, r.method);
  }
}

}  // namespace

CURLcode SetUpTransfer(const CurlApi& api, CURL* easy, const Request& request, const TransportOptions& options,
                       TransferState& state) {
  if (!BuildHeaderList(request, state.headers)) return CURLE_OUT_OF_MEMORY;
  Setter set(api, easy);
  set.Text(CURLOPT_URL, request.url);
  // http and https only, for the request and for any redirect (none is
  // followed). A proxy's own scheme is not covered by these: libcurl takes it
  // from the proxy URL and speaks only http, https and socks4/4a/5/5h to a
  // proxy; any other scheme there fails the transfer before a connection.
  set.Text(CURLOPT_PROTOCOLS_STR, "http,https");
  set.Text(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set.Long(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  set.Long(CURLOPT_PATH_AS_IS, 1L);  // the path goes out as given, "." and ".." included
  set.Long(CURLOPT_NOSIGNAL, 1L);
  set.Long(CURLOPT_FOLLOWLOCATION, 0L);
  // libcurl sends a request again by itself when a reused connection closes
  // before any answer; for a write the server may already have carried out,
  // that would be a second write. A new connection is never retried so.
  if (!IsRead(request.method)) set.Long(CURLOPT_FRESH_CONNECT, 1L);
  // No CURLOPT_ACCEPT_ENCODING, so no compression is asked for; and what a
  // server compresses anyway is passed on undecoded.
  set.Long(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // The proxy as the project chooses it from the environment, for this
  // request (proxy_environment.h, the same rule as on Windows): libcurl is
  // told the choice and reads no proxy variable itself ("" for each means
  // a direct connection, and no further exceptions).
  const std::optional<ProxyChoice> proxy = ChooseProxy(request.url, ProcessEnv);
  set.Text(CURLOPT_PROXY, proxy ? proxy->value : std::string());
  set.Text(CURLOPT_NOPROXY, std::string());
  set.Long(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);  // a proxy's answer to CONNECT is not the response
  set.Long(CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connect_timeout));
  if (options.timeout.count() > 0) set.Long(CURLOPT_TIMEOUT_MS, Millis(options.timeout));
  set.Long(CURLOPT_TCP_KEEPALIVE, 1L);
  set.Long(CURLOPT_TCP_KEEPIDLE, WholeSeconds(options.keep_alive));
  set.Long(CURLOPT_TCP_KEEPINTVL, WholeSeconds(options.keep_alive));
  set.Long(CURLOPT_SSL_VERIFYPEER, options.verify_certificates ? 1L : 0L);
  set.Long(CURLOPT_SSL_VERIFYHOST, options.verify_certificates ? 2L : 0L);
  if (!options.ca_file.empty()) set.Text(CURLOPT_CAINFO, options.ca_file);
  set.Off(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_response_bytes));
  // A receive buffer that holds a listing page with its header, so that a
  // page takes one read from the socket, not two of libcurl's 16 KiB.
  set.Long(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  set.Ptr(CURLOPT_ERRORBUFFER, state.error_buffer);
  set.Ptr(CURLOPT_HTTPHEADER, state.headers.get());
  set.Callback(CURLOPT_HEADERFUNCTION, OnHeader);
  set.Ptr(CURLOPT_HEADERDATA, &state.collector);
  set.Callback(CURLOPT_WRITEFUNCTION, OnWrite);
  set.Ptr(CURLOPT_WRITEDATA, &state.collector);
  // Verbose only so that TLS records and the request's header reach OnDebug,
  // which keeps nothing else; with a debug callback set libcurl prints nothing.
  set.Long(CURLOPT_VERBOSE, 1L);
  set.Callback(CURLOPT_DEBUGFUNCTION, OnDebug);
  set.Ptr(CURLOPT_DEBUGDATA, &state.watch);
  set.Callback(CURLOPT_PREREQFUNCTION, OnPrerequest);
  set.Ptr(CURLOPT_PREREQDATA, &state.watch);
  SetMethodAndBody(set, request);
  return set.failure();
}

}  // namespace base::http
