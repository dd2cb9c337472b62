// Certificates for the TLS tests, from the project's scripts/make-test-certs
// (a test authority; server certificates for localhost and 127.0.0.1 that
// are valid, for another host only, expired, or signed by an authority
// nobody trusts), plus a self-signed one made here with openssl.
#pragma once

#include <string>

namespace httptest {

struct ServerCert {
  std::string cert;
  std::string key;
};

struct TestCerts {
  std::string ca;  // the authority that clients are told to trust
  ServerCert valid;
  ServerCert wrong_host;
  ServerCert expired;
  ServerCert untrusted;    // signed by an authority that is not ca
  ServerCert self_signed;  // signed by its own key
};

// Writes the files into dir; throws with the tools' output when a step fails.
TestCerts MakeTestCerts(const std::string& dir);

}  // namespace httptest
