// A small HTTP/1.1 server on a loopback address for the transport tests. It
// records every request byte for byte as it arrived and answers with the raw
// bytes a handler returns, so tests see exactly what went over the wire.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/http/message.h"

namespace httptest {

struct ReceivedRequest {
  std::string head;  // request line and header fields, as received
  std::string method;
  std::string target;
  base::http::Headers headers;  // in order, letter case kept
  std::string body;
  int connection = 0;  // 1 for the first accepted connection, and so on
};

// Raw response bytes for a request. An empty text closes the connection
// without answering.
using Handler = std::function<std::string(const ReceivedRequest&)>;

// "HTTP/1.1 <status> <reason>", the given fields, Content-Length, the body.
std::string RawResponse(int status, const std::string& reason, const base::http::Headers& headers,
                        const std::string& body);

class LoopbackServer {
 public:
  enum class Mode {
    kAnswer,     // read requests and answer through the handler
    kSilent,     // accept connections and never send a byte
    kNoAccept,   // listen but never accept (the kernel completes the handshake)
  };

  explicit LoopbackServer(Handler handler, Mode mode = Mode::kAnswer, const std::string& address = "127.0.0.1",
                          int backlog = 16);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://<address>:<port>"
  std::string BaseURL() const;
  std::vector<ReceivedRequest> requests() const;
  int connections() const { return connections_.load(); }

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);

  Handler handler_;
  Mode mode_;
  std::string address_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mu_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A loopback port with nothing listening on it.
int ClosedPort();

}  // namespace httptest
