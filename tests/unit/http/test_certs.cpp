#include "http/test_certs.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/subprocess.h"

namespace httptest {
namespace {

void Run(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = testsupport::RunProcess(argv);
  if (r.status != 0) throw std::runtime_error("openssl " + args.front() + " failed: " + r.err);
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

}  // namespace

TestCerts MakeTestCerts(const std::string& dir) {
  TestCerts c;
  c.ca = dir + "/ca.pem";
  c.key = dir + "/server.key";
  c.good = dir + "/good.pem";
  c.wrong_host = dir + "/wrong-host.pem";
  c.expired = dir + "/expired.pem";
  c.self_signed = dir + "/self-signed.pem";
  const std::string ca_key = dir + "/ca.key";
  const std::string csr = dir + "/server.csr";
  const std::string local_names = "subjectAltName=DNS:localhost,IP:127.0.0.1";

  Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", ca_key, "-out",
       c.ca, "-days", "2", "-subj", "/CN=ox-cli test authority", "-addext", "basicConstraints=critical,CA:TRUE",
       "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  Run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", c.key});
  Run({"req", "-new", "-key", c.key, "-subj", "/CN=localhost", "-out", csr});

  const auto sign = [&](const std::string& names, const std::string& out) {
    const std::string ext = out + ".ext";
    Write(ext, names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    Run({"x509", "-req", "-in", csr, "-CA", c.ca, "-CAkey", ca_key, "-days", "2", "-extfile", ext, "-out", out});
  };
  sign(local_names, c.good);
  sign("subjectAltName=DNS:other.invalid", c.wrong_host);

  // "x509 -req" cannot back-date; "ca" can.
  std::ofstream(dir + "/index.txt").close();
  Write(dir + "/serial", "1000\n");
  Write(dir + "/ca.cnf",
        "[ca]\ndefault_ca = test_ca\n[test_ca]\ndatabase = " + dir + "/index.txt\nnew_certs_dir = " + dir +
            "\nserial = " + dir + "/serial\ndefault_md = sha256\npolicy = any\nunique_subject = no\n" +
            "[any]\ncommonName = supplied\n");
  Write(dir + "/expired.ext", local_names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  Run({"ca", "-batch", "-config", dir + "/ca.cnf", "-cert", c.ca, "-keyfile", ca_key, "-in", csr, "-out", c.expired,
       "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-notext", "-extfile", dir + "/expired.ext"});

  Run({"req", "-x509", "-key", c.key, "-subj", "/CN=localhost", "-addext", local_names, "-days", "2", "-out",
       c.self_signed});
  return c;
}

}  // namespace httptest
