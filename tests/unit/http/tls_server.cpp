#include "http/tls_server.h"

#include <stdexcept>

namespace httptest {

TlsServer::TlsServer(const std::string& cert, const std::string& key, std::chrono::milliseconds delay)
    : server_(cert.c_str(), key.c_str()) {
  if (!server_.is_valid()) throw std::runtime_error("TLS server cannot use " + cert);
  server_.Get("/", [this, delay](const httplib::Request& req, httplib::Response& res) {
    std::this_thread::sleep_for(delay);
    {
      std::lock_guard<std::mutex> lock(mu_);
      client_ports_.insert(req.remote_port);
      ++requests_;
    }
    res.set_content("secure hello", "text/plain");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only works on a running server.
  for (int i = 0; i < 400 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TlsServer::~TlsServer() {
  server_.stop();
  thread_.join();
}

size_t TlsServer::connections() {
  std::lock_guard<std::mutex> lock(mu_);
  return client_ports_.size();
}

size_t TlsServer::requests() {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

}  // namespace httptest
