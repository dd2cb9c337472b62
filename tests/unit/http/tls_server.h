// An HTTPS server on 127.0.0.1 (cpp-httplib) answering GET / with
// "secure hello", optionally after a delay. Counts the client connections it
// served requests on.
#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httptest {

class TlsServer {
 public:
  TlsServer(const std::string& cert, const std::string& key,
            std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  int port() const { return port_; }
  size_t connections();
  size_t requests();

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::set<int> client_ports_;
  size_t requests_ = 0;
};

}  // namespace httptest
