// What the program itself prints for the network's failures and does with a
// proxy, on every system it is built for (tests/e2e/windows-suites.txt runs
// these against ox-cli.exe, whose HTTP is WinHTTP): a refused certificate,
// verification switched off by the host file, a closed port, a proxy (plain
// and, on Linux, as a tunnel for https) and NO_PROXY. (The time-out text: Faults.NeverAnsweringServer...)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

using ::testing::HasSubstr;

// Certificate and key share one base name: "untrusted" gives untrusted.pem and untrusted.key in
// the test certificate folder.
e2e::EmulatorOptions ServingCert(const std::string& name) {
  const std::string dir = e2e::TestCertsDir();
  e2e::EmulatorOptions options;
  options.cert = dir + "/" + name + ".pem";
  options.key = dir + "/" + name + ".key";
  return options;
}

const char kListing[] = "Listing Ostrel Service locations ";

TEST(ProgramNetwork, AnUntrustedCertificateIsRefusedUntilTheHostFileSwitchesVerificationOff) {
  e2e::Emulator emu(ServingCert("untrusted"));
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  // Requests made during the login are dropped, so the counts below concern the program's runs
  // alone.
  emu.ClearRequests();
  auto refused = home.Run({"locations"});
  EXPECT_EQ(refused.exit_status, 1);
  // The port is chosen at run time, so the expected text is assembled from the emulator's own.
  EXPECT_THAT(refused.out, HasSubstr("FAILED\nReceived invalid SSL certificate from 127.0.0.1:" +
                                     std::to_string(emu.port()) + " - unknown authority\n"));
  EXPECT_TRUE(emu.Requests().empty()) << "nothing may reach a server that was not verified";

  // The file is read, changed in one key and written back, which keeps the login that LoginAt
  // stored.
  auto config = home.ReadHostConfig();
  config["SSLDisabled"] = true;
  home.WriteHostConfig(config);
  auto allowed = home.Run({"locations"});
  EXPECT_EQ(allowed.exit_status, 0) << allowed.out << allowed.err;
  EXPECT_THAT(allowed.out, HasSubstr(std::string(kListing) + e2e::kWho + "OK\n"));
  // The refused run added nothing, so this single request belongs to the second run.
  EXPECT_EQ(emu.Requests().size(), 1u);
}

TEST(ProgramNetwork, AClosedPortFailsWithTheProxyTip) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  // The login is made at a running emulator, and only the service endpoint is pointed at the free
  // port, for this one run. The failure therefore comes from the service call.
  const std::string closed = "http://127.0.0.1:" + std::to_string(e2e::FreePort());
  auto r = home.Run({"locations"}, "", {{"SKYLOOM_OX_API_ENDPOINT", closed}});
  EXPECT_EQ(r.exit_status, 1);
  // The expected text ends after the colon because the reason that follows is worded by the
  // system's own network code.
  EXPECT_THAT(r.out, HasSubstr("FAILED\nTIP: If you are behind a firewall and require an HTTP proxy, verify the "
                               "https_proxy environment variable is correctly set. Else, check your network "
                               "connection.\nGET \"" +
                               closed + "/v1/locations?version=2020-03-31\": "))
      << r.out;
}

TEST(ProgramNetwork, HttpGoesThroughTheProxyUnlessNoProxyNamesTheHost) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();
  const std::filesystem::path dir = home.dir() / "proxy";
  std::filesystem::create_directories(dir);
  testsupport::TinyProxy proxy(dir.string());
  // The proxy by another name than the service's host (Wine's WinHTTP goes
  // direct when both are 127.0.0.1).
  std::string url = proxy.URL();
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  // A client sends a plain HTTP proxy the full URL in its request line, so the proxy's log shows
  // the scheme, host and port of the service too.
  const std::string forwarded = "GET " + emu.base_url() + "/v1/locations";

  auto through = home.Run({"locations"}, "", {{"http_proxy", url}});
  EXPECT_EQ(through.exit_status, 0) << through.out << through.err;
  EXPECT_EQ(e2e::CountOf(proxy.Log(), forwarded), 1u) << proxy.Log();

  // no_proxy names the service's host, not the proxy's.
  auto direct = home.Run({"locations"}, "", {{"http_proxy", url}, {"no_proxy", "127.0.0.1"}});
  EXPECT_EQ(direct.exit_status, 0) << direct.out << direct.err;
  // The log keeps growing across both runs, so a count still at 1 shows that the second run went
  // around the proxy.
  EXPECT_EQ(e2e::CountOf(proxy.Log(), forwarded), 1u) << "no_proxy: nothing more through the proxy\n" << proxy.Log();
  // One request came through the proxy and one directly; both reached the service.
  EXPECT_EQ(emu.Requests().size(), 2u);
  EXPECT_EQ(direct.out, through.out);
}

TEST(ProgramNetwork, HttpsGoesThroughTheProxyTunnelUnlessNoProxyNamesTheHost) {
  e2e::Emulator emu(ServingCert("valid"));
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  auto config = home.ReadHostConfig();
  config["SSLDisabled"] = true;  // the test authority is in no system store
  home.WriteHostConfig(config);
  emu.ClearRequests();
  const std::filesystem::path dir = home.dir() / "proxy";
  std::filesystem::create_directories(dir);
  testsupport::TinyProxy proxy(dir.string());
  // For https the proxy is only asked to open a tunnel to a host and port. The path travels
  // encrypted inside it, so CONNECT lines are counted in place of GET lines.
  const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(emu.port());

  auto through = home.Run({"locations"}, "", {{"HTTPS_PROXY", proxy.URL()}});
  EXPECT_EQ(through.exit_status, 0) << through.out << through.err;
  EXPECT_EQ(e2e::CountOf(proxy.Log(), tunnel), 1u) << proxy.Log();

  // This test sets the variables in upper case, the plain HTTP test in lower case, so both
  // spellings are covered.
  auto direct = home.Run({"locations"}, "", {{"HTTPS_PROXY", proxy.URL()}, {"NO_PROXY", "127.0.0.1"}});
  EXPECT_EQ(direct.exit_status, 0) << direct.out << direct.err;
  EXPECT_EQ(e2e::CountOf(proxy.Log(), tunnel), 1u) << "NO_PROXY: nothing more through the proxy\n" << proxy.Log();
  EXPECT_EQ(emu.Requests().size(), 2u);
  // The route must not show in what the user sees: the tunnelled and the direct run print the same
  // text.
  EXPECT_EQ(direct.out, through.out);
}

}  // namespace
