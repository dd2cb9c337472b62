#include "server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "control_api.h"
#include "faults.h"
#include "service_api.h"
#include "socket_drop.h"
#include "token_api.h"

namespace emulator {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kWorkers = 32;
constexpr size_t kMaxBody = 1 << 20;

// Headers the server library adds to a request on its own.
bool LibraryHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

HttpRequest Convert(const httplib::Request& req) {
  HttpRequest r;
  r.method = req.method;
  const size_t q = req.target.find('?');
  r.path = req.target.substr(0, q);
  if (q != std::string::npos) r.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) {
    if (!LibraryHeader(name)) r.headers.emplace_back(name, value);
  }
  r.body = req.body;
  return r;
}

void Apply(const HttpResponse& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.set_header(name, value);
  if (!from.content_type.empty()) {
    to.set_content(from.body, from.content_type.c_str());
  } else {
    to.body = from.body;
  }
}

// Whether the library would try to read a body for this request although the
// request declares none: it reads one for these methods whatever the headers.
bool WaitsForBody(const httplib::Request& req) {
  const bool body_method =
      req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
  return body_method && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding");
}

void Drop(const httplib::Request& req, httplib::Response& res) {
  ShutdownConnection(req.local_port, req.remote_port);
  res.status = 500;
  res.set_header("Connection", "close");
}

// Cut fault: the status and headers of the answer (Content-Length of the
// whole body), the first bytes of the body, then the connection closes.
void ApplyCut(const HttpResponse& from, int64_t bytes, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.set_header(name, value);
  const auto size = static_cast<int64_t>(from.body.size());
  int64_t sent = bytes < 0 ? size / 2 : bytes;
  sent = std::max<int64_t>(0, std::min(sent, size - 1));
  const std::string type = from.content_type.empty() ? "application/octet-stream" : from.content_type;
  to.set_content_provider(from.body.size(), type,
                          [part = from.body.substr(0, static_cast<size_t>(sent))](size_t, size_t,
                                                                                  httplib::DataSink& sink) {
                            if (!part.empty()) sink.write(part.data(), part.size());
                            return false;  // the library closes the connection
                          });
}

// Large fault: a JSON body of exactly `size` bytes, made as it is sent.
void ApplyLarge(int status, int64_t size, httplib::Response& to) {
  to.status = status;
  to.set_content_provider(static_cast<size_t>(size), "application/json",
                          [size](size_t offset, size_t length, httplib::DataSink& sink) {
                            const int64_t chunk = std::min<int64_t>(static_cast<int64_t>(length), 1 << 16);
                            const std::string part = LargeBodyPart(size, static_cast<int64_t>(offset), chunk);
                            return sink.write(part.data(), part.size());
                          });
}

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)), state_(options_.deterministic, options_.settings) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string* error) {
  const bool tls = !options_.cert.empty() || !options_.key.empty();
  if (tls) {
    if (options_.cert.empty() || options_.key.empty()) {
      *error = "--cert and --key go together";
      return false;
    }
    http_ = std::make_unique<httplib::SSLServer>(options_.cert.c_str(), options_.key.c_str());
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  if (!http_->is_valid()) {
    *error = "cannot load the certificate " + options_.cert + " or the key " + options_.key;
    return false;
  }
  http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  http_->set_keep_alive_timeout(2);
  // Headers and body go out in separate writes; with Nagle's algorithm on,
  // the body waits for the client's delayed ACK (about 40 ms an answer).
  http_->set_tcp_nodelay(true);
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which
  // would let a second emulator share a busy port instead of failing.
  http_->set_socket_options([](int sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http_->set_payload_max_length(kMaxBody);
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  // Every method and path comes here; routing works on the raw path.
  const std::string any = "[\\s\\S]*";
  http_->Get(any, handler).Post(any, handler).Put(any, handler).Patch(any, handler).Delete(any, handler);
  http_->Options(any, handler);
  // A request with neither Content-Length nor Transfer-Encoding has an empty
  // body (HTTP/1.1), as `curl -X POST URL` sends it. The library would wait
  // for a body until the client closes the connection or the read times
  // out, and then answer 400; such a request is answered here, before the
  // library reads anything.
  http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!WaitsForBody(req)) return httplib::Server::HandlerResponse::Unhandled;
    Handle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  if (options_.verbose) {
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "ox-emulator: %s %s -> %d\n", req.method.c_str(), req.target.c_str(), res.status);
    });
  }

  int port = options_.port;
  if (port == 0) {
    port = http_->bind_to_any_port(kLoopback);
    if (port <= 0) {
      *error = "cannot bind an ephemeral port on 127.0.0.1";
      return false;
    }
  } else if (!http_->bind_to_port(kLoopback, port)) {
    *error = "cannot bind 127.0.0.1:" + std::to_string(port);
    return false;
  }
  state_.base_url = std::string(tls ? "https" : "http") + "://" + kLoopback + ":" + std::to_string(port);
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs; wait for it so that an
  // early Stop cannot be lost. The socket already listens meanwhile.
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return true;
}

void Server::Stop() {
  {
    std::lock_guard<std::mutex> lock(wait_mutex_);
    stopping_ = true;
  }
  wait_cv_.notify_all();
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

bool Server::Sleep(int64_t millis) {
  std::unique_lock<std::mutex> lock(wait_mutex_);
  return !wait_cv_.wait_for(lock, std::chrono::milliseconds(millis), [this] { return stopping_; });
}

void Server::WaitForRelease() {
  std::unique_lock<std::mutex> lock(wait_mutex_);
  const uint64_t generation = release_generation_;
  wait_cv_.wait(lock, [&] { return stopping_ || release_generation_ != generation; });
}

void Server::ReleaseStalls() {
  {
    std::lock_guard<std::mutex> lock(wait_mutex_);
    ++release_generation_;
  }
  wait_cv_.notify_all();
}

void Server::Handle(const httplib::Request& req, httplib::Response& res) {
  const HttpRequest request = Convert(req);
  if (request.path.rfind("/_emulator/", 0) == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    Apply(HandleControl(state_, request, [this] { ReleaseStalls(); }), res);
    return;
  }

  std::optional<Fault> fault;
  std::string trace;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.log.Add(request);
    fault = state_.faults.Take(request.method, request.path);
    if (fault && fault->kind == FaultKind::kStatus) trace = state_.NextTrace();
  }
  if (fault) {
    if (fault->delay_ms > 0 && !Sleep(fault->delay_ms)) return Drop(req, res);
    switch (fault->kind) {
      case FaultKind::kStatus:
        return Apply(FaultResponse(*fault, request.path, trace, state_.base_url), res);
      case FaultKind::kDrop:
        return Drop(req, res);
      case FaultKind::kStall:
        WaitForRelease();
        return Drop(req, res);
      case FaultKind::kLarge:
        return ApplyLarge(fault->status, fault->size, res);
      case FaultKind::kDelay:
      case FaultKind::kCut:
      case FaultKind::kLose:
        break;
    }
  }

  HttpResponse answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answer = request.path.rfind("/identity/", 0) == 0 ? HandleToken(state_, request) : HandleService(state_, request);
  }
  if (fault && fault->kind == FaultKind::kCut) return ApplyCut(answer, fault->bytes, res);
  // The request took effect; its answer never leaves.
  if (fault && fault->kind == FaultKind::kLose) return Drop(req, res);
  Apply(answer, res);
}

}  // namespace emulator
