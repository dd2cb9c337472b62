// HTTPS with each test certificate, as curl sees it: trusted and valid for
// 127.0.0.1 and localhost; for another host name; expired; signed by a CA
// nobody trusts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/emulator.h"
#include "support/process.h"
#include "test_helpers.h"

namespace {

// Both this directory and OX_SOURCE_DIR are macros set by the build, so the tests do not depend on
// the working directory.
const std::string kCerts = OX_TEST_CERTS_DIR;

class Https : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, as every test needs the certificate files to
  // exist. The script keeps files that are already there.
  static void SetUpTestSuite() {
    const auto r = testsupport::RunProcess({std::string(OX_SOURCE_DIR) + "/scripts/make-test-certs", kCerts});
    ASSERT_EQ(r.exit_status, 0) << r.err;
  }

  // name selects a matching pair of certificate and key. The CA file is the same for all of them
  // and is what the support library's own client verifies against.
  static e2e::EmulatorOptions Serving(const std::string& name) {
    e2e::EmulatorOptions options;
    options.cert = kCerts + "/" + name + ".pem";
    options.key = kCerts + "/" + name + ".key";
    options.ca_file = kCerts + "/ca.pem";
    return options;
  }

  // The common arguments go in front of the caller's. --cacert names the test CA, so verification
  // stays on and a bad certificate really fails.
  static testsupport::ProcessResult Curl(std::vector<std::string> args) {
    args.insert(args.begin(), {"curl", "-sS", "--max-time", "10", "--cacert", kCerts + "/ca.pem"});
    return testsupport::RunProcess(args);
  }
};

// Exit code 60 is curl's answer to a certificate it cannot verify, whatever the cause, so the
// message has to tell the three failures apart.
TEST_F(Https, EachCertificateAsCurlSeesIt) {
  const struct {
    std::string cert;
    int exit_status;
    std::string message;
  } cases[] = {
      {"valid", 0, ""},
      {"wrong-host", 60, "no alternative certificate subject name matches target host name '127.0.0.1'"},
      {"expired", 60, "certificate has expired"},
      {"untrusted", 60, "unable to get local issuer certificate"},
  };
  for (const auto& c : cases) {
    e2e::Emulator emu(Serving(c.cert));
    // The base URL names the host by address, and this is the name the wrong-host certificate
    // fails to cover.
    EXPECT_EQ(emu.base_url().rfind("https://127.0.0.1:", 0), 0u) << emu.base_url();
    const auto r = Curl({emu.base_url() + "/_emulator/health"});
    EXPECT_EQ(r.exit_status, c.exit_status) << c.cert << ": " << r.err;
    if (c.exit_status == 0) {
      EXPECT_EQ(nlohmann::json::parse(r.out)["status"], "ok");
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.cert << ": " << r.err;
      // The handshake failed before any request was sent, so there is no body to print.
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(Https, TheValidCertificateAlsoServesLocalhostAndTheWholeApi) {
  e2e::Emulator emu(Serving("valid"));
  // Same server and port under its other name; the certificate has to cover both.
  const std::string localhost = "https://localhost:" + std::to_string(emu.port());
  // -u supplies the Basic client credentials, and -d makes this a POST with the form content type,
  // which together are what the token endpoint asks for.
  const auto login = Curl({"-u", "sk:sk", "-d", "apikey=demo-key&grant_type=apikey", localhost + "/identity/token"});
  ASSERT_EQ(login.exit_status, 0) << login.err;
  const std::string token = nlohmann::json::parse(login.out)["access_token"];
  const auto list = Curl({"-H", "Authorization: Bearer " + token, emu.base_url() + "/v1/locations?version=2020-03-31"});
  ASSERT_EQ(list.exit_status, 0) << list.err;
  const auto page = nlohmann::json::parse(list.out);
  EXPECT_EQ(page["locations"].size(), 4u);
  EXPECT_EQ(page["first"]["href"].get<std::string>().rfind(emu.base_url() + "/v1/locations?", 0), 0u)
      << "links carry the https base";
  // The support library's own client verifies against the test CA too.
  EXPECT_EQ(emu.Call("GET", "/_emulator/health").status, 200);
}

TEST_F(Https, PlainHttpToTheTlsPortGetsNoAnswer) {
  e2e::Emulator emu(Serving("valid"));
  // Calls curl directly, because the helper's --cacert has no part in a plain HTTP request. Only
  // failure and empty output are checked, not a particular exit code.
  const auto r = testsupport::RunProcess({"curl", "-sS", "--max-time", "10", "http://127.0.0.1:" + std::to_string(emu.port()) +
                                                                      "/_emulator/health"});
  EXPECT_NE(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(Https, MakeTestCertsIsIdempotentAndQuick) {
  // The files exist by now, since the suite's set-up has run the script; this test runs it a
  // second time.
  const auto before = std::filesystem::last_write_time(kCerts + "/valid.pem");
  const auto start = std::chrono::steady_clock::now();
  const auto r = testsupport::RunProcess({std::string(OX_SOURCE_DIR) + "/scripts/make-test-certs", kCerts});
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(std::filesystem::last_write_time(kCerts + "/valid.pem"), before) << "present files are kept";
  // Keeping the files is what makes the second run cheap, so the script can run before every
  // suite.
  EXPECT_LT(ms.count(), 2000);
  const auto perms = std::filesystem::status(kCerts + "/valid.key").permissions();
  // The mask keeps the group and other bits, and none of them may be set; the owner's bits are not
  // looked at.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none)
      << "private keys are owner-only";
}

}  // namespace
