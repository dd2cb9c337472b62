// The emulator's HTTP(S) server on 127.0.0.1: hands each request to the
// control API, the fault queue, the token service or the gateway service.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "state.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace emulator {

struct ServerOptions {
  int port = 0;      // 0: an ephemeral port
  std::string cert;  // PEM files; both set: HTTPS
  std::string key;
  bool deterministic = false;
  bool verbose = false;  // one line per request on standard error
  Settings settings;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own. On failure returns
  // false and sets *error.
  bool Start(std::string* error);
  // Releases held requests, stops accepting and waits for the workers.
  void Stop();

  const std::string& base_url() const { return state_.base_url; }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  // Waits; false when the server is stopping.
  bool Sleep(int64_t millis);
  // Waits until the stalls are released or the server stops.
  void WaitForRelease();
  void ReleaseStalls();

  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;

  std::mutex mutex_;  // guards state_
  State state_;

  std::mutex wait_mutex_;  // guards the two members below
  std::condition_variable wait_cv_;
  uint64_t release_generation_ = 0;
  bool stopping_ = false;
};

}  // namespace emulator
