// Names the problem of a server's certificate by a TLS handshake of its own,
// for when WinHTTP refuses a certificate without saying why (Wine's WinHTTP
// reports every refusal as a secure-channel error and sends no secure-failure
// notification). The handshake runs on a connection of its own and sends no
// request: the server sees a TLS client that hangs up. Windows only
// (certificate_probe_windows.cpp).
#pragma once

#include <chrono>
#include <string>

namespace base::http {

// WINHTTP_CALLBACK_STATUS_FLAG_... bits for what is wrong with the
// certificate the server at host:port presents for `host`; 0 when nothing is
// wrong or the probe could not tell (no connection, no handshake within
// `timeout`).
unsigned long ProbeCertificateProblems(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace base::http
