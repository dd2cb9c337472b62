#include "http/test_certs.h"

#include <stdexcept>
#include <vector>

#include "support/process.h"

namespace httptest {
namespace {

void Run(const std::vector<std::string>& argv) {
  const auto r = testsupport::RunProcess(argv);
  if (r.exit_status != 0) throw std::runtime_error(argv[0] + " " + argv[1] + " failed: " + r.err);
}

ServerCert Pair(const std::string& dir, const std::string& name) {
  return {dir + "/" + name + ".pem", dir + "/" + name + ".key"};
}

}  // namespace

TestCerts MakeTestCerts(const std::string& dir) {
  Run({"/bin/bash", OX_SOURCE_DIR "/scripts/make-test-certs", dir});
  TestCerts c;
  c.ca = dir + "/ca.pem";
  c.valid = Pair(dir, "valid");
  c.wrong_host = Pair(dir, "wrong-host");
  c.expired = Pair(dir, "expired");
  c.untrusted = Pair(dir, "untrusted");
  c.self_signed = {dir + "/self-signed.pem", c.valid.key};
  Run({"/usr/bin/openssl", "req", "-x509", "-key", c.valid.key, "-subj", "/CN=localhost", "-addext",
       "subjectAltName=DNS:localhost,IP:127.0.0.1", "-days", "2", "-out", c.self_signed.cert});
  return c;
}

}  // namespace httptest
