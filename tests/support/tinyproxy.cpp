/*
 * Keeps one tinyproxy process running for as long as its object lives. The constructor asks the
 * kernel for a free port, writes a configuration with it, forks, and returns only after a
 * connection to the port has succeeded, so callers can use URL() at once. The log is read from
 * disk again on each call of Log(). The destructor asks the process to end and kills it if it does
 * not.
 */
#include "support/tinyproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

constexpr const char kTinyproxy[] = "/usr/bin/tinyproxy";

sockaddr_in Loopback(int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// A loopback port nothing listens on at the moment of asking.
int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose; getsockname then tells which port it was. The socket is closed
  // before returning so that tinyproxy can bind the port.
  sockaddr_in sa = Loopback(0);
  socklen_t len = sizeof sa;
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::runtime_error("no free loopback port");
  return ntohs(sa.sin_port);
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in sa = Loopback(port);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

TinyProxy::TinyProxy(const std::string& dir) : log_path_(dir + "/tinyproxy.log") {
  if (::access(kTinyproxy, X_OK) != 0) {
    throw std::runtime_error(std::string(kTinyproxy) + " is missing (package tinyproxy-bin, scripts/install-deps)");
  }
  port_ = UnusedLoopbackPort();
  const std::string conf = dir + "/tinyproxy.conf";
  // The temporary stream is destroyed at the end of this statement, which writes the file out
  // before the fork.
  std::ofstream(conf) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                      << "LogLevel Info\nLogFile \"" << log_path_ << "\"\n";
  const std::string console = dir + "/tinyproxy.out";
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(kTinyproxy, kTinyproxy, "-d", "-c", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // 500 tries with pauses of 10 ms make up the five seconds.
  for (int i = 0; i < 500; ++i) {
    if (Accepts(port_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // The child has been reaped by now, so its output is complete.
  throw std::runtime_error("tinyproxy did not start: " + ReadFile(console));
}

// A constructor that throws gets no destructor call, so pid_ is a real child here. It has 200
// times 10 ms, about two seconds, to end by itself.
TinyProxy::~TinyProxy() {
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::string TinyProxy::URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string TinyProxy::Log() const { return ReadFile(log_path_); }

}  // namespace testsupport
