#include "http/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace httptest {
namespace {

int Listen(const std::string& address, int backlog, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = 0;
  if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) throw std::runtime_error("bad address " + address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) throw std::runtime_error("bind failed");
  if (::listen(fd, backlog) != 0) throw std::runtime_error("listen failed");
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port = ntohs(sa.sin_port);
  return fd;
}

// Waits for the descriptor to become readable; false when stopping.
bool WaitReadable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping.load()) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, 50);
    if (n > 0) return true;
  }
  return false;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string RawResponse(int status, const std::string& reason, const base::http::Headers& headers,
                        const std::string& body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + (reason.empty() ? "" : " " + reason) + "\r\n";
  for (const auto& h : headers) out += h.name + ": " + h.value + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return out;
}

LoopbackServer::LoopbackServer(Handler handler, Mode mode, const std::string& address, int backlog)
    : handler_(std::move(handler)), mode_(mode), address_(address) {
  listen_fd_ = Listen(address, backlog, port_);
  if (mode_ != Mode::kNoAccept) acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_.store(true);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : threads_) t.join();
  for (int fd : open_fds_) ::close(fd);
  ::close(listen_fd_);
}

std::string LoopbackServer::BaseURL() const { return "http://" + address_ + ":" + std::to_string(port_); }

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

void LoopbackServer::AcceptLoop() {
  while (WaitReadable(listen_fd_, stopping_)) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int connection = ++connections_;
    std::lock_guard<std::mutex> lock(mu_);
    open_fds_.push_back(fd);
    threads_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

void LoopbackServer::Serve(int fd, int connection) {
  // Whatever ends the exchange, the client sees the connection close.
  struct Closer {
    int fd;
    ~Closer() { ::shutdown(fd, SHUT_RDWR); }
  } closer{fd};
  std::string buf;
  char chunk[65536];
  const auto read_more = [&]() -> bool {
    if (!WaitReadable(fd, stopping_)) return false;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<size_t>(n));
    return true;
  };
  if (mode_ == Mode::kSilent) {
    while (read_more()) {
    }
    return;
  }
  for (;;) {
    size_t end;
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more()) return;
    }
    ReceivedRequest r;
    r.connection = connection;
    r.head = buf.substr(0, end + 2);
    buf.erase(0, end + 4);
    const auto line_end = r.head.find("\r\n");
    const std::string line = r.head.substr(0, line_end);
    const auto sp1 = line.find(' ');
    const auto sp2 = line.rfind(' ');
    r.method = line.substr(0, sp1);
    r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t length = 0;
    bool close = false;
    for (size_t pos = line_end + 2; pos < r.head.size();) {
      const auto next = r.head.find("\r\n", pos);
      const std::string field = r.head.substr(pos, next - pos);
      pos = next + 2;
      const auto colon = field.find(':');
      std::string value = field.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.push_back({field.substr(0, colon), value});
      const std::string name = Lower(field.substr(0, colon));
      if (name == "content-length") length = std::strtoul(value.c_str(), nullptr, 10);
      if (name == "connection" && Lower(value) == "close") close = true;
    }
    while (buf.size() < length) {
      if (!read_more()) return;
    }
    r.body = buf.substr(0, length);
    buf.erase(0, length);
    {
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(r);
    }
    const std::string answer = handler_(r);
    if (answer.empty()) return;
    WriteAll(fd, answer);
    if (close) return;
  }
}

int ClosedPort() {
  int port = 0;
  const int fd = Listen("127.0.0.1", 1, port);
  ::close(fd);
  return port;
}

}  // namespace httptest
