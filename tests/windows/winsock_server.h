// A loopback HTTP/1.1 server on Winsock for the Windows transport tests:
// each connection reads requests (head and Content-Length body) and lets the
// server's mode decide what happens; every request is recorded with the
// connection it came on.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wintest {

struct SeenRequest {
  std::string head;  // request line and fields, CR LF separated, without the empty line
  std::string body;
  int connection = 0;  // 1 for the first connection accepted, and so on
};

class WinsockServer {
 public:
  enum class Mode {
    kAnswer,  // send answer() for every request
    kSilent,  // read the request, never answer (until the server stops)
    kDrop,    // read the request, close the connection without a byte
  };

  explicit WinsockServer(Mode mode, std::string answer = {});
  ~WinsockServer();
  WinsockServer(const WinsockServer&) = delete;
  WinsockServer& operator=(const WinsockServer&) = delete;

  int port() const { return port_; }
  std::string URL(const std::string& path_and_query) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path_and_query;
  }
  std::vector<SeenRequest> requests() const;

 private:
  void Serve(SOCKET client, int connection);
  int Receive(SOCKET client, char* buf, int size);

  Mode mode_;
  std::string answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> requests_;
  std::vector<SOCKET> clients_;
  std::vector<std::thread> workers_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int ClosedPort();

}  // namespace wintest
