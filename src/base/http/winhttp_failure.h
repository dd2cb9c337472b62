// Turns a failed WinHTTP transfer into one of the transport's error kinds
// (errors.h): WinHTTP's error code and the certificate flags of its
// secure-failure notification become the neutral facts of failure.h, which
// decides and writes the text in libcurl's words, so that the messages built
// on them read the same as on Linux. Windows only (winhttp_failure_windows.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"

namespace base::http {

struct WinHttpFailure {
  std::string method;
  std::string url;
  unsigned long error = 0;         // ERROR_WINHTTP_... of the call that failed
  unsigned long secure_flags = 0;  // WINHTTP_CALLBACK_STATUS_FLAG_... of the secure-failure notification
  std::string host;                // the host dialled: the proxy's when there is one
  int port = 0;
  bool via_proxy = false;
  bool connected = false;          // a TCP connection (to the server or the proxy) stood
  bool answer_started = false;     // some byte of the response had arrived
  bool request_sent = false;       // the request had gone out (its send completed)
  long long elapsed_ms = 0;        // since the transfer started
  std::size_t bytes_received = 0;  // of the body
};

[[nodiscard]] ErrorPtr ClassifyWinHttpFailure(const WinHttpFailure& failure);

}  // namespace base::http
