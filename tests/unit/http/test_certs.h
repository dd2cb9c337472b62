// Certificates for the TLS tests, made with the openssl command: a test
// authority and server certificates signed by it for localhost and
// 127.0.0.1 (good, for another host, expired), plus a self-signed one. All
// server certificates share one key.
#pragma once

#include <string>

namespace httptest {

struct TestCerts {
  std::string ca;           // the authority's certificate (PEM)
  std::string key;          // the servers' private key
  std::string good;         // localhost and 127.0.0.1, signed by ca
  std::string wrong_host;   // other.invalid only, signed by ca
  std::string expired;      // localhost and 127.0.0.1, signed by ca, expired in 2020
  std::string self_signed;  // localhost and 127.0.0.1, signed by its own key
};

// Writes the files into dir; throws with openssl's output when a step fails.
TestCerts MakeTestCerts(const std::string& dir);

}  // namespace httptest
