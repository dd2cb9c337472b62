// A real HTTP proxy for the tests: Debian's tinyproxy, run in the foreground
// on a free loopback port with a generated configuration, stopped (by its
// process id) when the object goes away.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class TinyProxy {
 public:
  // Writes the configuration, the log and tinyproxy's own output into dir.
  // Throws when tinyproxy cannot be started or does not listen within five
  // seconds.
  explicit TinyProxy(const std::string& dir);
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string URL() const;
  // What tinyproxy has logged so far (one line per event; requests it
  // relays appear as "Request (file descriptor N): GET http://..." and
  // tunnels as "... CONNECT host:port HTTP/1.1").
  std::string Log() const;

 private:
  std::string log_path_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testsupport
