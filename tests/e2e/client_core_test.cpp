// The API client core against the real emulator: requests as the service
// sees them, the one renewal on 401 and what it leaves in the host file,
// and what a user reads when the renewal cannot be done.
#include <strings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/base64.h"
#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace {

using e2e::CoreSession;
using e2e::KeepingReader;
using e2e::PlainBuilder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Collects the values of a header in recorded order, since one name may occur in several fields.
// Names are compared without regard to case, as in HTTP. A header that was not sent gives an empty
// list, so ElementsAre on the result also checks how often it was sent.
std::vector<std::string> HeaderValues(const e2e::RecordedRequest& r, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& [n, v] : r.headers) {
    if (strcasecmp(n.c_str(), name.c_str()) == 0) out.push_back(v);
  }
  return out;
}


// Each test starts with a running emulator, a home logged in to it and an empty request log, so
// log[0] is the first request the test itself causes.
class ClientCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // This locale is the source of the Accept-Language values zh-Hans and zh expected below.
    home.LoginAt(emu, "demo-key", "Demo Account", "zh_Hans");
    emu.ClearRequests();  // the login itself is not under test
  }

  PlainBuilder Versioned() {
    PlainBuilder b;
    b.query = {{"version", "2020-03-31"}};
    return b;
  }

  e2e::Emulator emu;
  e2e::OxHome home;
};

// Three calls through one session, each for its own rules: path, query and default headers;
// headers given by the caller; a JSON body. The log is read afterwards, and its positions follow
// the order of the calls.
TEST_F(ClientCore, RequestsAsTheServiceSeesThem) {
  CoreSession session(home, emu.base_url());
  KeepingReader reader;
  PlainBuilder get;
  // The slash in the value must not split the path segment, so it is sent as %2F. The template
  // also lacks a leading slash and has a trailing one, yet the service sees
  // /v1/ostrel_gateways/ab%2Fc.
  get.path_params = {{"{id}", "ab/c"}};
  // Given out of order on purpose: the query goes out sorted by key, with the blank as a plus
  // sign, as a=x+y&version=2020-03-31&z=1.
  get.query = {{"z", "1"}, {"version", "2020-03-31"}, {"a", "x y"}};
  ASSERT_TRUE(session.api().Get("ostrel_gateways/{id}/", get, &reader).ok());

  PlainBuilder kept = Versioned();
  // The client fills in these four headers itself when they are not given, as log[0] shows. A
  // given value must replace the default and not be sent beside it, which is why one single value
  // is expected for each.
  kept.headers = {{"User-Agent", "custom/1"}, {"Accept", "application/vnd+json"}, {"Accept-Language", "fr"},
                  {"Content-Type", "application/merge-patch+json"}};
  ASSERT_TRUE(session.api().Get("/locations", kept, &reader).ok());

  PlainBuilder create = Versioned();
  create.json_body = R"({"location":"us-south","name":"gw-1"})";
  ASSERT_TRUE(session.api().Post("/ostrel_gateways", create, &reader).ok());

  ASSERT_EQ(reader.responses.size(), 3u);
  // The gateway does not exist. Get still succeeded above, because this status is passed to the
  // reader as a response and not returned as an error.
  EXPECT_EQ(reader.responses[0].status_code, 404);
  EXPECT_EQ(reader.responses[1].status_code, 200);
  EXPECT_EQ(reader.responses[2].status_code, 201);

  const auto log = emu.Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/v1/ostrel_gateways/ab%2Fc");
  EXPECT_EQ(log[0].query, "a=x+y&version=2020-03-31&z=1");
  // The host file stores the token in the form the header needs, so it is compared without adding
  // anything.
  const std::string token = home.ReadHostConfig()["IAMToken"].get<std::string>();
  EXPECT_THAT(HeaderValues(log[0], "Authorization"), ElementsAre(token));
  EXPECT_THAT(HeaderValues(log[0], "Accept"), ElementsAre("application/json"));
  // The blank at the end of the User-Agent goes over the wire (the unit
  // tests read the raw bytes); the server, as HTTP allows, trims it.
  EXPECT_THAT(HeaderValues(log[0], "User-Agent"), ElementsAre("ox-cli 0.3.0 / linux"));
  EXPECT_THAT(HeaderValues(log[0], "Content-Type"), ElementsAre("application/json"));
  EXPECT_THAT(HeaderValues(log[0], "Accept-Language"), ElementsAre("zh-Hans", "zh"));
  EXPECT_TRUE(HeaderValues(log[0], "Accept-Encoding").empty()) << "no compression asked for";

  EXPECT_THAT(HeaderValues(log[1], "User-Agent"), ElementsAre("custom/1"));
  EXPECT_THAT(HeaderValues(log[1], "Accept"), ElementsAre("application/vnd+json"));
  EXPECT_THAT(HeaderValues(log[1], "Accept-Language"), ElementsAre("fr"));
  EXPECT_THAT(HeaderValues(log[1], "Content-Type"), ElementsAre("application/merge-patch+json"));

  EXPECT_EQ(log[2].method, "POST");
  EXPECT_EQ(log[2].body, R"({"location":"us-south","name":"gw-1"})");
  EXPECT_THAT(HeaderValues(log[2], "Content-Type"), ElementsAre("application/json"));
}

// Two empty Accept-Language fields go over the wire (the unit tests read the
// raw bytes); the service's server drops empty fields and answers as usual.
TEST_F(ClientCore, EmptyLocaleSendsEmptyLanguageValues) {
  // The host file is changed before the session is built, so the context starts with the empty
  // locale.
  auto config = home.ReadHostConfig();
  config["Locale"] = "";
  home.WriteHostConfig(config);
  CoreSession session(home, emu.base_url());
  KeepingReader reader;
  PlainBuilder b = Versioned();
  ASSERT_TRUE(session.api().Get("/locations", b, &reader).ok());
  const auto log = emu.Requests();
  ASSERT_EQ(log.size(), 1u);
  // Holds whether the server drops the empty fields or records them, but fails when a default
  // language is sent in their place.
  for (const auto& v : HeaderValues(log[0], "Accept-Language")) EXPECT_EQ(v, "");
  ASSERT_EQ(reader.responses.size(), 1u);
  EXPECT_EQ(reader.responses[0].status_code, 200);
}

// The log shows the whole course: the call with the old token, the refresh, and the same call with
// the new token. The reader gets the final 200 and never sees the 401 in between.
TEST_F(ClientCore, RenewsOnceOn401AndRetriesWithTheNewToken) {
  auto before = home.ReadHostConfig();
  // An entry made up for this test, to show that saving the new tokens keeps what else is in the
  // file.
  before["Zeta-Unknown"] = {{"kept", true}};
  home.WriteHostConfig(before);
  // The refresh token still works here, so the renewal can succeed.
  emu.ExpireTokens();
  CoreSession session(home, emu.base_url());
  KeepingReader reader;
  PlainBuilder b = Versioned();
  auto res = session.api().Get("/locations", b, &reader);
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  ASSERT_EQ(reader.responses.size(), 1u);
  EXPECT_EQ(reader.responses[0].status_code, 200);

  const auto log = emu.Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].path, "/v1/locations");
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].path, "/identity/token");
  EXPECT_EQ(log[1].body, "grant_type=refresh_token&refresh_token=" + before["IAMRefreshToken"].get<std::string>() +
                             "&response_type=cloud_iam");
  EXPECT_THAT(HeaderValues(log[1], "Authorization"), ElementsAre("Basic c2s6c2s="));
  EXPECT_THAT(HeaderValues(log[1], "Content-Type"), ElementsAre("application/x-www-form-urlencoded"));
  EXPECT_EQ(log[2].path, "/v1/locations");

  const auto after = home.ReadHostConfig();
  const std::string new_token = after["IAMToken"].get<std::string>();
  EXPECT_NE(new_token, before["IAMToken"]);
  EXPECT_EQ(new_token.rfind("Bearer ", 0), 0u);
  EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
  EXPECT_THAT(HeaderValues(log[0], "Authorization"), ElementsAre(before["IAMToken"].get<std::string>()));
  EXPECT_THAT(HeaderValues(log[2], "Authorization"), ElementsAre(new_token));
  // Apart from the two tokens each entry must keep its value, and the equal size below shows that
  // none was added.
  for (const auto& [key, value] : before.items()) {
    if (key == "IAMToken" || key == "IAMRefreshToken") continue;
    EXPECT_EQ(after[key], value) << key;
  }
  EXPECT_EQ(after.size(), before.size());
  // The renewal updates the running context as well as the host file.
  EXPECT_EQ(session.context().IAMToken(), new_token);
}

// The first 401 starts the renewal and the second meets the retry. That one is handed to the
// reader as a normal response, with no error from Get, so a service that keeps refusing cannot
// cause an endless round of renewals.
TEST_F(ClientCore, SecondUnauthorizedGoesToTheReader) {
  // The path keeps the fault to the service's own calls. The token request between them goes
  // through and does not use up one of the two.
  emu.QueueFault({{"path", "/v1/"}, {"kind", "status"}, {"status", 401}, {"count", 2}});
  CoreSession session(home, emu.base_url());
  KeepingReader reader;
  PlainBuilder b = Versioned();
  auto res = session.api().Get("/locations", b, &reader);
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  ASSERT_EQ(reader.responses.size(), 1u);
  EXPECT_EQ(reader.responses[0].status_code, 401);
  const auto log = emu.Requests();
  ASSERT_EQ(log.size(), 3u) << "one renewal, one retry";
  EXPECT_EQ(log[1].path, "/identity/token");
}

// Four ways in which the renewal fails. In each, Get returns the text the user reads, the reader
// gets nothing and the host file keeps its old bytes, so a failed renewal does not lose the stored
// login.
TEST_F(ClientCore, RenewalThatCannotBeDone) {
  struct Case {
    const char* name;
    bool revoke_refresh;
    nlohmann::json token_fault;  // null: none
    std::map<std::string, std::optional<std::string>> env;
    // The message is compared at its start and, unless want_end is empty, at its end. The part
    // between can vary, such as the port and the system's error text when the token service is not
    // reachable.
    std::string want_start;
    std::string want_end;
  };
  // A revoked refresh token calls for a new login, while the other cases tell the user to try
  // again later.
  const std::string expired = "\nYour login state has expired. Use 'skyloom' to relogin and try again.\n";
  const Case cases[] = {
      {"refresh token revoked", true, nullptr, {}, expired, ""},
      {"token service failing", false,
       {{"path", "/identity/"}, {"status", 503}, {"text", R"({"errorCode":"ZORVNIM0500E","errorMessage":"busy"})"}},
       {},
       "\nAuthentication failed. Unable to refresh auth token: Remote server error. Status code: 503, error code: "
       "ZORVNIM0500E, message: busy. Try again later.\n",
       ""},
      {"client credentials refused", false, nullptr, {{"SKYLOOM_IAM_CLIENT_SECRET", "wrong"}},
       "\nAuthentication failed. Unable to refresh auth token: Remote server error. Status code: 401, error code: "
       "ZORVNIM0301E",
       ". Try again later.\n"},
      {"token service not reachable", false, nullptr,
       {{"IAM_ENDPOINT", "http://127.0.0.1:" + std::to_string(e2e::FreePort())}},
       "\nAuthentication failed. Unable to refresh auth token: POST \"http://127.0.0.1:", ". Try again later.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset drops what the case before left in the emulator, so a new login has to follow it.
    emu.Reset();
    home.LoginAt(emu, "demo-key");
    emu.ClearRequests();  // the login itself is not under test
    // The expired token forces a renewal in each case; with true the refresh token is refused as
    // well.
    emu.ExpireTokens(c.revoke_refresh);
    if (!c.token_fault.is_null()) emu.QueueFault(c.token_fault);
    // Taken after the login and before the session, so the comparison at the end covers all that
    // the client does, its construction included.
    const auto before = e2e::ReadText(home.ConfigFile().string());
    // The case's variables last as long as the session, which ends with this pass of the loop, so
    // a wrong client secret does not reach the next case.
    CoreSession session(home, emu.base_url(), nullptr, c.env);
    KeepingReader reader;
    PlainBuilder b = Versioned();
    auto res = session.api().Get("/locations", b, &reader);
    ASSERT_FALSE(res.ok());
    const std::string text = res.error()->Message();
    EXPECT_EQ(text.substr(0, c.want_start.size()), c.want_start) << text;
    if (!c.want_end.empty()) {
      // Protects the subtraction below: with a text shorter than want_end it would wrap to a huge
      // position, and substr would throw.
      ASSERT_GE(text.size(), c.want_end.size());
      EXPECT_EQ(text.substr(text.size() - c.want_end.size()), c.want_end) << text;
    }
    // Not even the 401 that set off the renewal reaches the reader; the returned error is all the
    // caller gets.
    EXPECT_TRUE(reader.responses.empty());
    EXPECT_EQ(e2e::ReadText(home.ConfigFile().string()), before) << "the host file is untouched";
  }
}

}  // namespace
