// The loopback server of the round-trip cases that both transports are held
// to (round_trip_test.cpp): one interface over each system's test server
// (round_trip_server_posix.cpp over LoopbackServer, tests/windows'
// round_trip_server_windows.cpp over WinsockServer). While it lives, the
// proxy variables are cleared, so the cases never leave loopback.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace httptest {

struct SeenRequest {
  std::string request_line;         // "GET /x HTTP/1.1"
  std::vector<std::string> fields;  // the field lines as received, in order
  std::string body;
  int connection = 0;  // 1 for the first connection accepted, and so on
};

class RoundTripServer {
 public:
  enum class Mode {
    kAnswer,  // send the answer to every request
    kSilent,  // read, never answer
    kDrop,    // read the request, close the connection without a byte
  };
  explicit RoundTripServer(Mode mode, std::string answer = {});
  ~RoundTripServer();
  RoundTripServer(const RoundTripServer&) = delete;
  RoundTripServer& operator=(const RoundTripServer&) = delete;

  // "http://127.0.0.1:<port>" + path_and_query
  std::string URL(const std::string& path_and_query) const;
  std::vector<SeenRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 that nothing listens on.
int RefusingPort();

// Splits a request head (CR LF separated lines, with or without the empty
// line) into a SeenRequest's request line and fields.
SeenRequest SplitHead(const std::string& head, std::string body, int connection);

}  // namespace httptest
