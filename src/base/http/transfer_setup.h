// Everything one request hands to libcurl: the options on the easy handle
// and the state its callbacks write into. Internal to the transport.
#pragma once

#include <chrono>

#include "base/http/curl_library.h"
#include "base/http/message.h"
#include "base/http/response_collector.h"
#include "base/http/transport.h"

namespace base::http {

// The two ends of the TLS handshake, as libcurl reports them: the first TLS
// record sent (the client hello) reaches the debug callback, and the
// pre-request callback runs once every handshake is done, just before the
// request goes out (on a reused connection at once).
struct HandshakeWatch {
  bool started = false;
  std::chrono::steady_clock::time_point started_at;
  bool ready = false;
  // Some of the request's header went out (the debug callback sees it sent).
  bool request_sent = false;
};

// Lives on the stack for the duration of one transfer; libcurl holds
// pointers into it, so it neither copies nor moves.
struct TransferState {
  TransferState(const CurlApi& api, Response& response, std::size_t limit)
      : collector(response, limit), headers(&api) {}
  TransferState(const TransferState&) = delete;
  TransferState& operator=(const TransferState&) = delete;

  ResponseCollector collector;
  HeaderList headers;
  HandshakeWatch watch;
  char error_buffer[CURL_ERROR_SIZE] = {};
};

// Sets every option of the request on a freshly reset easy handle. Returns
// the first option libcurl refused (CURLE_OK when it took them all), or
// CURLE_OUT_OF_MEMORY when the header list could not be built.
CURLcode SetUpTransfer(const CurlApi& api, CURL* easy, const Request& request, const TransportOptions& options,
                       TransferState& state);

}  // namespace base::http
