// What the API client core makes of the network: refused certificates, a
// closed port, a stalled server, a proxy, switched-off verification, and a
// trace file with nothing secret in it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/http/transport.h"
#include "client/network_errors.h"
#include "client/transport_settings.h"
#include "client_core_support.h"
#include "sdk/http/trace_logging_transport.h"
#include "sdk/trace/printer.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

using e2e::CoreSession;
using e2e::KeepingReader;
using e2e::PlainBuilder;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts the query for the calls in these tests. ClosedPortGivesTheTip compares the full URL,
// "/v1/locations?version=2020-03-31", so a new version value has to change there too.
PlainBuilder Versioned() {
  PlainBuilder b;
  b.query = {{"version", "2020-03-31"}};
  return b;
}

e2e::EmulatorOptions Serving(const std::string& name) {
  const std::string dir = e2e::TestCertsDir();
  e2e::EmulatorOptions options;
  options.cert = dir + "/" + name + ".pem";
  options.key = dir + "/" + name + ".key";
  // The control client does not check the certificate, so that the test
  // can log in whatever certificate the emulator serves.
  return options;
}

TEST(ClientNetwork, RefusedCertificatesNameTheHostAndTheReason) {
  struct Case {
    const char* cert;
    // Appended directly after the port and compared for equality. For "expired" it is empty, so
    // the message must end with the port number itself.
    const char* reason;  // after the host
  };
  const Case cases[] = {
      {"untrusted", " - unknown authority"},
      {"wrong-host", " - not valid for the requested host"},
      {"expired", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert);
    // The certificate is fixed when the emulator is built, so each case needs its own. The port
    // can differ from case to case, which is why the expected message is put together from
    // emu.port().
    e2e::Emulator emu(Serving(c.cert));
    e2e::OxHome home;
    home.LoginAt(emu, "demo-key");
    emu.ClearRequests();  // the login itself is not under test
    // The client's own transport settings, trusting the test authority the
    // way a system store would trust a real one.
    e2e::ProcessEnv env;
    // Applied before InitPluginContext, so that the context and the transport options taken from
    // it are made under this home's environment.
    env.Apply(home.env());
    auto context = sdk::plugin::InitPluginContext("ox-cli");
    auto options = client::transportOptions(*context);
    // Replaces one field and keeps the rest as the client derived it. With the issuing authority
    // known, the wrong-host case can be refused for its host and not for its authority.
    options.ca_file = e2e::TestCertsDir() + "/ca.pem";
    auto http = std::make_shared<sdk::http::TraceLoggingTransport>(std::make_shared<base::http::Transport>(options));
    CoreSession session(home, emu.base_url(), http);
    KeepingReader reader;
    PlainBuilder b = Versioned();
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error()->Message(),
              "Received invalid SSL certificate from 127.0.0.1:" + std::to_string(emu.port()) + c.reason);
    // The message alone would not show when the refusal came. An empty log shows that no request,
    // and so no token, was sent over the refused connection.
    EXPECT_TRUE(emu.Requests().empty());
  }
}

// Makes the same call twice against the same certificate. The first must be refused, so the
// success of the second can be put down to SSLDisabled, the one setting changed in between.
TEST(ClientNetwork, VerificationSwitchedOffByTheHostSetting) {
  e2e::Emulator emu(Serving("untrusted"));
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  {
    CoreSession session(home, emu.base_url());
    KeepingReader reader;
    PlainBuilder b = Versioned();
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error()->Message(),
              "Received invalid SSL certificate from 127.0.0.1:" + std::to_string(emu.port()) + " - unknown authority");
  }
  auto config = home.ReadHostConfig();
  config["SSLDisabled"] = true;
  home.WriteHostConfig(config);
  CoreSession session(home, emu.base_url());
  KeepingReader reader;
  PlainBuilder b = Versioned();
  auto res = session.api().Get("/locations", b, &reader);
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  ASSERT_EQ(reader.responses.size(), 1u);
  EXPECT_EQ(reader.responses[0].status_code, 200);
}

TEST(ClientNetwork, ClosedPortGivesTheTip) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  // The login is made at the emulator, but the session is pointed at a port where nothing should
  // listen, so the call fails while connecting and not for want of a token.
  const std::string closed = "http://127.0.0.1:" + std::to_string(e2e::FreePort());
  CoreSession session(home, closed);
  KeepingReader reader;
  PlainBuilder b = Versioned();
  auto res = session.api().Get("/locations", b, &reader);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(base::Is<client::DialTipError>(res.error()));
  // rfind with position 0 can match at the start and nowhere else, so a result of 0 means "begins
  // with". What follows the last colon is the connection error's own text and is left open.
  EXPECT_EQ(res.error()->Message().rfind(
                "TIP: If you are behind a firewall and require an HTTP proxy, verify the https_proxy environment "
                "variable is correctly set. Else, check your network connection.\nGET \"" +
                    closed + "/v1/locations?version=2020-03-31\": ",
                0),
            0u)
      << res.error()->Message();
}

TEST(ClientNetwork, StalledServerEndsAfterTheTimeoutSetting) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  auto config = home.ReadHostConfig();
  // Deliberately at odds with the 1 in the environment below: if the host file won, the call would
  // run far past the upper bound of 3 seconds.
  config["HTTPTimeout"] = 60;
  home.WriteHostConfig(config);
  // Queued after the login and limited to the service path, so it is the call below that hangs.
  emu.QueueFault({{"path", "/v1/"}, {"kind", "stall"}});
  CoreSession session(home, emu.base_url(), nullptr, {{"SKYLOOM_HTTP_TIMEOUT", "1"}});
  KeepingReader reader;
  PlainBuilder b = Versioned();
  const auto start = std::chrono::steady_clock::now();
  auto res = session.api().Get("/locations", b, &reader);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Cleared before the assertions, since a failing ASSERT leaves the test at once.
  emu.ClearFaults();
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(base::Is<base::TimeoutError>(res.error())) << res.error()->Message();
  // Together the bounds show that the 1 second setting ended the call: an immediate failure falls
  // below 0.9, and the slack under 1 allows for timer rounding.
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);
}

TEST(ClientNetwork, HttpsProxyRoutesAndNoProxyBypasses) {
  e2e::Emulator emu(Serving("valid"));
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  auto config = home.ReadHostConfig();
  config["SSLDisabled"] = true;  // the test authority is not in the system store
  home.WriteHostConfig(config);
  const std::filesystem::path dir = home.dir() / "proxy";
  std::filesystem::create_directories(dir);
  testsupport::TinyProxy proxy(dir.string());
  // For an https address the client asks the proxy for a CONNECT tunnel to host and port, so each
  // tunnel leaves this text in the proxy's log.
  const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(emu.port());
  {
    CoreSession session(home, emu.base_url(), nullptr, {{"HTTPS_PROXY", proxy.URL()}});
    KeepingReader reader;
    PlainBuilder b = Versioned();
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
    EXPECT_EQ(reader.responses.at(0).status_code, 200);
  }
  // Reads the log afresh on each call, so the counts are running totals: 1 after the first
  // session, and still 1 after the second if that one went direct.
  auto tunnels = [&proxy, &tunnel] {
    const std::string log = proxy.Log();
    size_t n = 0;
    for (size_t at = log.find(tunnel); at != std::string::npos; at = log.find(tunnel, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(tunnels(), 1u) << proxy.Log();
  {
    CoreSession session(home, emu.base_url(), nullptr,
                        {{"HTTPS_PROXY", proxy.URL()}, {"NO_PROXY", "127.0.0.1"}});
    KeepingReader reader;
    PlainBuilder b = Versioned();
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
    EXPECT_EQ(reader.responses.at(0).status_code, 200);
  }
  EXPECT_EQ(tunnels(), 1u) << "NO_PROXY: nothing more through the proxy\n" << proxy.Log();
  // Both calls reached the emulator, one through the tunnel and one directly.
  EXPECT_EQ(emu.Requests().size(), 2u);
}

TEST(ClientNetwork, TraceOfARenewalAndACallHoldsNoSecret) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  // Read before the call, because the renewal replaces both tokens in the host file and the old
  // ones must be searched for as well.
  const auto before = home.ReadHostConfig();
  emu.ExpireTokens();
  const std::string trace = (home.dir() / "trace.log").string();
  // The logger is not tied to a session, so the previous one is kept and put back before the trace
  // is read.
  const auto saved = sdk::trace::Logger();
  sdk::trace::SetLogger(sdk::trace::NewFileLogger(trace));
  {
    CoreSession session(home, emu.base_url());
    KeepingReader reader;
    PlainBuilder b = Versioned();
    // Puts a secret into the URL too, so that the request line is tested along with headers and
    // bodies.
    b.query.emplace_back("apikey", "demo-key");
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  }
  sdk::trace::SetLogger(saved);
  const auto after = home.ReadHostConfig();
  const std::string text = e2e::ReadText(trace);
  EXPECT_THAT(text, HasSubstr("REQUEST:"));
  EXPECT_THAT(text, HasSubstr("RESPONSE:"));
  EXPECT_THAT(text, HasSubstr("Authorization: [PRIVATE DATA HIDDEN]"));
  // Drops the "Bearer " prefix, so that a token written without it, as in a renewal's response
  // body, is found too.
  auto access = [](const nlohmann::ordered_json& c) {
    return c["IAMToken"].get<std::string>().substr(std::string("Bearer ").size());
  };
  const std::string secrets[] = {access(before), access(after), before["IAMRefreshToken"].get<std::string>(),
                                 after["IAMRefreshToken"].get<std::string>(), "demo-key"};
  for (const auto& s : secrets) {
    // Guards the search itself: an empty string is contained in any text, and a very short one
    // could match by chance.
    ASSERT_GT(s.size(), 5u);
    EXPECT_THAT(text, Not(HasSubstr(s))) << s;
  }
  // Proves that the renewal took place; without it the trace would hold no token exchange to
  // check.
  EXPECT_EQ(emu.Requests().size(), 3u) << "call, renewal, retry";
}

}  // namespace
