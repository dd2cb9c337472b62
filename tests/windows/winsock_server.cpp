/*
 * Runs a small HTTP server on loopback: an acceptor thread takes connections and starts one worker
 * thread for each, which cuts requests out of the byte stream, records them and then acts by mode.
 * The recorded requests, client sockets and worker handles are shared between these threads and
 * the owner, with one mutex guarding them while the threads run. Teardown goes in a fixed order:
 * stop accepting, wake the workers, join them, then close their sockets.
 */
#include "winsock_server.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <stdexcept>

namespace wintest {
namespace {

struct WinsockInit {
  WinsockInit() {
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) throw std::runtime_error("WSAStartup failed");
  }
};

SOCKET ListenOnLoopback(int& port) {
  // The static makes WSAStartup run once, before the first socket call; if it throws, the next
  // call tries again.
  static WinsockInit init;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 16) != 0) {
    ::closesocket(s);
    throw std::runtime_error("bind or listen failed");
  }
  int len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return s;
}

}  // namespace

WinsockServer::WinsockServer(Mode mode, std::string answer) : mode_(mode), answer_(std::move(answer)) {
  listener_ = ListenOnLoopback(port_);
  acceptor_ = std::thread([this] {
    for (int n = 1;; ++n) {
      SOCKET client = ::accept(listener_, nullptr, nullptr);
      // Closing the listener makes accept fail and ends this loop; a client accepted after
      // stopping_ was set is closed here, since it never enters clients_.
      if (client == INVALID_SOCKET || stopping_) {
        if (client != INVALID_SOCKET) ::closesocket(client);
        return;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      clients_.push_back(client);
      workers_.emplace_back([this, client, n] { Serve(client, n); });
    }
  });
}

WinsockServer::~WinsockServer() {
  stopping_ = true;
  ::closesocket(listener_);
  acceptor_.join();
  // The workers are joined outside the lock because Serve takes the same mutex to record a
  // request; joining under it could deadlock.
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SOCKET c : clients_) ::shutdown(c, SD_BOTH);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
  // Closing waits for the joins, so no worker can still be using a handle that the system might
  // reuse.
  for (SOCKET c : clients_) ::closesocket(c);
}

std::vector<SeenRequest> WinsockServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Receives what arrives, waking now and then to see whether the server stops
// (a blocked receive is not reliably woken by a shutdown from another
// thread under Wine). 0 at the end of the stream or when stopping.
int WinsockServer::Receive(SOCKET client, char* buf, int size) {
  for (;;) {
    const int n = ::recv(client, buf, size, 0);
    if (n >= 0) return n;
    if (::WSAGetLastError() != WSAETIMEDOUT || stopping_) return 0;
  }
}

void WinsockServer::Serve(SOCKET client, int connection) {
  const DWORD wake_ms = 100;
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wake_ms), sizeof wake_ms);
  // Holds bytes received beyond the current request, so a second request arriving in the same
  // packet is kept for the next round.
  std::string pending;
  char buf[16 * 1024];
  for (;;) {
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      const int n = Receive(client, buf, sizeof buf);
      if (n <= 0) return;
      pending.append(buf, static_cast<std::size_t>(n));
    }
    SeenRequest seen;
    seen.head = pending.substr(0, end);
    seen.connection = connection;
    pending.erase(0, end + 4);
    std::size_t length = 0;
    for (std::size_t at = 0; at < seen.head.size();) {
      std::size_t eol = seen.head.find("\r\n", at);
      if (eol == std::string::npos) eol = seen.head.size();
      const std::string line = seen.head.substr(at, eol - at);
      // The name with its colon is 15 characters long, and strtoul skips the blank after it:
      // "Content-Length: 12" gives 12. Without the field the body is empty.
      if (_strnicmp(line.c_str(), "content-length:", 15) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
      at = eol + 2;
    }
    while (pending.size() < length) {
      const int n = Receive(client, buf, sizeof buf);
      if (n <= 0) return;
      pending.append(buf, static_cast<std::size_t>(n));
    }
    seen.body = pending.substr(0, length);
    pending.erase(0, length);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the answer is sent, so a client that has its answer already finds the
      // request in requests().
      requests_.push_back(seen);
    }
    switch (mode_) {
      case Mode::kAnswer:
        if (::send(client, answer_.data(), static_cast<int>(answer_.size()), 0) <= 0) return;
        break;
      case Mode::kSilent:
        while (Receive(client, buf, sizeof buf) > 0) {
        }
        return;
      case Mode::kDrop:
        ::shutdown(client, SD_BOTH);
        return;
    }
  }
}

int ClosedPort() {
  int port = 0;
  SOCKET s = ListenOnLoopback(port);
  ::closesocket(s);
  return port;
}

}  // namespace wintest
