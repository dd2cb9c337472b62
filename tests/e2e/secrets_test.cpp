// Canary secrets: with the trace on to a file, every command and a forced
// token renewal run under logins whose API keys and tokens are known; none
// of them may show up, raw, URL-encoded or in base64, on standard output,
// standard error, in the trace or in any file written under the
// configuration directory. The one exception is the host file's own token
// members, where the host keeps the login by contract.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_core_support.h"
#include "plugin/metadata/catalogue.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

namespace fs = std::filesystem;

const char kDemoKey[] = "CANARY-apikey-demo-4f9d2c71e0b3";
const char kPartnerKey[] = "CANARY-apikey-partner-8a61b5d0c2e4";
const char kEnvKey[] = "CANARY-apikey-env-3c7e9a1f5b2d";
const char kPartnerVpc1[] = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner-1";
const char kPartnerVpc2[] = "crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:vpc-partner-2";
const char kSeededGateway[] = "a0000000-0000-4000-8000-000000000001";
const char kClassic[] = "c0000000-0000-4000-8000-000000000001";
const char kCross1[] = "c0000000-0000-4000-8000-000000000002";
const char kCross2[] = "c0000000-0000-4000-8000-000000000003";

std::string Base64(const std::string& in, bool url_safe, bool pad) {
  const char* alphabet = url_safe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                  : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  const size_t rest = in.size() - i;
  if (rest > 0) {
    uint32_t v = uint8_t(in[i]) << 16;
    if (rest == 2) v |= uint8_t(in[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (rest == 2) out += alphabet[(v >> 6) & 63];
    if (pad) out += rest == 1 ? "==" : "=";
  }
  return out;
}

// Every byte outside the unreserved set as %XX (upper case), and the same in
// lower case; a form encoder writes a blank as '+'.
std::vector<std::string> UrlEncodings(const std::string& in) {
  std::string upper, lower;
  for (const unsigned char c : in) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      upper += static_cast<char>(c);
      lower += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      upper += buf;
      std::snprintf(buf, sizeof buf, "%%%02x", c);
      lower += buf;
    }
  }
  return {upper, lower};
}

// The forms in which a secret must not appear.
std::map<std::string, std::string> Forms(const std::string& secret) {
  std::map<std::string, std::string> forms{{"raw", secret}};
  const auto url = UrlEncodings(secret);
  forms["url-encoded"] = url[0];
  forms["url-encoded (lower case)"] = url[1];
  for (const bool url_safe : {false, true}) {
    for (const bool pad : {false, true}) {
      forms[std::string("base64") + (url_safe ? "url" : "") + (pad ? " padded" : "")] = Base64(secret, url_safe, pad);
    }
  }
  return forms;
}

struct Step {
  bool partner;
  std::vector<std::string> args;
  std::string stdin_text;
};

// Every command of the catalogue once, with the confirmations answered.
std::vector<Step> Walk() {
  return {
      {false, {"locations"}, ""},
      {false, {"location", "us-south"}, ""},
      {false, {"gateway-create", "--name", "gw-canary", "--location", "us-south"}, ""},
      {false, {"gateways"}, ""},
      {false, {"gateways", "--output", "json"}, ""},
      {false, {"gateway", kSeededGateway}, ""},
      {false, {"gateway-update", kSeededGateway, "--name", "gw-canary-2"}, ""},
      {false, {"connection-create", kSeededGateway, "--name", "classic", "--network-type", "classic"}, ""},
      {false, {"connection-create", kSeededGateway, "--name", "x1", "--network-id", kPartnerVpc1, "--network-type", "vpc"},
       "y\n"},
      {false, {"connection-create", kSeededGateway, "--name", "x2", "--network-id", kPartnerVpc2, "--network-type", "vpc"},
       "y\n"},
      {false, {"connections", kSeededGateway}, ""},
      {false, {"connection", kSeededGateway, kClassic}, ""},
      {false, {"connection-update", kSeededGateway, kClassic, "--name", "classic-2"}, ""},
      {true, {"connection-approve", kSeededGateway, kCross1}, "y\n"},
      {true, {"connection-reject", kSeededGateway, kCross2}, ""},
      {false, {"connection-delete", kSeededGateway, kClassic, "-f"}, ""},
      {false, {"connection-delete", kSeededGateway, kCross1, "-f"}, ""},
      {false, {"connection-delete", kSeededGateway, kCross2}, "y\n"},
      {false, {"gateway-delete", kSeededGateway, "--force"}, ""},
      {false, {"help"}, ""},
  };
}

// Every file under dir with its text; for the host file only the members
// other than the two tokens.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string text = e2e::ReadText(e.path().string());
    if (e.path() == dir / "config.json") {
      auto config = nlohmann::ordered_json::parse(text, nullptr, false);
      if (config.is_object()) {
        config.erase("IAMToken");
        config.erase("IAMRefreshToken");
        text = config.dump();
      }
    }
    files[e.path().string()] = text;
  }
  return files;
}

TEST(Secrets, NoCanaryValueLeavesTheProcessOutsideTheHostsTokenMembers) {
  e2e::Emulator emu({"--deterministic"});
  emu.AddUser({{"apikey", kDemoKey}, {"account", "acct-demo"}, {"email", "canary@example.com"}});
  emu.AddUser({{"apikey", kPartnerKey}, {"account", "acct-partner"}, {"email", "canary-partner@example.com"}});
  e2e::OxHome demo, partner;
  demo.LoginAt(emu, kDemoKey, "Demo Account");
  partner.LoginAt(emu, kPartnerKey, "Partner Account");

  // Every secret the logins ever held: the API keys, and each token pair
  // read back from the host files after every run.
  std::set<std::string> secrets{kDemoKey, kPartnerKey, kEnvKey};
  auto collect = [&secrets](const e2e::OxHome& home) {
    const auto config = home.ReadHostConfig();
    const std::string bearer = config["IAMToken"].get<std::string>();
    ASSERT_EQ(bearer.rfind("Bearer ", 0), 0u) << bearer;
    secrets.insert(bearer);
    secrets.insert(bearer.substr(7));
    secrets.insert(config["IAMRefreshToken"].get<std::string>());
  };
  collect(demo);
  collect(partner);

  std::map<std::string, std::string> outputs;  // where → text
  auto run = [&](const e2e::OxHome& home, const std::string& name, const std::vector<std::string>& args,
                 const std::string& stdin_text) {
    const fs::path trace = home.dir() / "trace" / "ox-trace.log";
    fs::create_directories(trace.parent_path());
    const auto r = home.Run(args, stdin_text, {{"SKYLOOM_TRACE", trace.string()}, {"SKYLOOM_API_KEY", kEnvKey}});
    EXPECT_EQ(r.exit_status, 0) << name << "\n" << r.out << r.err;
    outputs[name + " stdout"] = r.out;
    outputs[name + " stderr"] = r.err;
    collect(home);
  };

  std::set<std::string> commands;
  int n = 0;
  for (const auto& step : Walk()) {
    run(step.partner ? partner : demo, std::to_string(++n) + " " + step.args.front(), step.args, step.stdin_text);
    commands.insert(step.args.front());
  }
  std::set<std::string> table;  // every command of the table is run
  for (const auto& e : plugin::metadata::CommandTable()) table.insert(std::string(e.name));
  EXPECT_EQ(commands, table);

  // A forced renewal for each login.
  const std::string old_token = demo.ReadHostConfig()["IAMToken"];
  emu.ExpireTokens();
  run(demo, "renewal locations", {"locations"}, "");
  run(partner, "renewal gateways", {"gateways"}, "");
  EXPECT_NE(demo.ReadHostConfig()["IAMToken"], old_token) << "the renewal happened";
  size_t renewals = 0;
  for (const auto& r : emu.Requests()) {
    renewals += r.path == "/identity/token" && r.body.find("grant_type=refresh_token") != std::string::npos;
  }
  EXPECT_EQ(renewals, 2u);

  for (const auto* home : {&demo, &partner}) {
    for (auto& [path, text] : FilesUnder(home->dir())) outputs[path] = text;
    const std::string trace = e2e::ReadText((home->dir() / "trace" / "ox-trace.log").string());
    // The trace recorded the traffic (and so had the chance to leak).
    EXPECT_NE(trace.find("REQUEST:"), std::string::npos);
    EXPECT_NE(trace.find("Authorization: [PRIVATE DATA HIDDEN]"), std::string::npos);
  }

  EXPECT_GE(secrets.size(), 3u + 2 * 3 * 2) << "API keys, first and renewed pairs of two logins";
  // The search finds what is there: the host file itself holds the live
  // refresh token, only its token members are left out above.
  const std::string live = demo.ReadHostConfig()["IAMRefreshToken"];
  EXPECT_NE(e2e::ReadText(demo.ConfigFile().string()).find(live), std::string::npos);
  EXPECT_EQ(outputs.at(demo.ConfigFile().string()).find(live), std::string::npos);
  for (const auto& secret : secrets) {
    ASSERT_GE(secret.size(), 12u) << secret;
    for (const auto& [form, needle] : Forms(secret)) {
      for (const auto& [where, text] : outputs) {
        EXPECT_EQ(text.find(needle), std::string::npos)
            << form << " form of " << secret.substr(0, 12) << "... in " << where;
      }
    }
  }
}

// A renewal that fails on an answer the decoder refuses: the JSON error in
// the FAILED message and the trace names the place and the reason, never the
// bytes it read, and a token cut off or refused there is a credential.
TEST(Secrets, ARefusedTokenAnswerIsNotQuotedInTheFailure) {
  struct AnswerCase {
    const char* what;
    std::string answer;
  };
  const AnswerCase cases[] = {
      {"cut off inside the access token",
       R"({"token_type":"Bearer","refresh_token":"CANARY-refresh-5e1d","access_token":"CANARY-access-9b72c40e)"},
      {"a control character in the refresh token",
       "{\"token_type\":\"Bearer\",\"refresh_token\":\"CANARY-refresh-5e1d\x01\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Emulator emu({"--deterministic"});
    e2e::OxHome home;
    home.LoginAt(emu, "partner-key", "Partner Account");
    emu.ExpireTokens();
    emu.QueueFault({{"path", "/identity/token"}, {"status", 200}, {"body", "json"}, {"text", c.answer}});
    const fs::path trace = home.dir() / "ox-trace.log";
    const auto r = home.Run({"gateways"}, "", {{"SKYLOOM_TRACE", trace.string()}});
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.out.find("Unable to refresh auth token: invalid JSON: parse error at line 1"), std::string::npos)
        << r.out;
    const std::string trace_text = e2e::ReadText(trace.string());
    EXPECT_NE(trace_text.find("Failing with error:"), std::string::npos);
    for (const auto& [where, text] : {std::pair<std::string, std::string>{"stdout", r.out}, {"stderr", r.err},
                                      {"trace", trace_text}}) {
      EXPECT_EQ(text.find("CANARY"), std::string::npos) << where << ":\n" << text;
    }
  }
}

}  // namespace
