// Text the service sends that would drive the user's terminal: names,
// statuses and error messages holding escape sequences, bell, carriage
// return, C1 controls and bytes that are not UTF-8. Human output shows them
// in visible form; JSON output keeps them, escaped, as valid JSON; a record
// with bytes outside UTF-8 is refused without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "service_fixture.h"

namespace {

using e2e::ServiceTest;

// Window title (OSC ... BEL), clear screen (CSI), carriage return, and the
// one-character CSI U+009B followed by a colour.
const std::string kHostileName = "evil\x1b]0;pwned\x07 \x1b[2J\rX\xc2\x9b" "31m";
const std::string kShownName = "evil\\x1b]0;pwned\\x07 \\x1b[2J\\x0dX\\u009b31m";
const std::string kHostileStatus = "up\x1b[5m\b\x7f";
const std::string kShownStatus = "up\\x1b[5m\\x08\\x7f";

// The first character that a terminal would act on or could not decode, or
// that would not show: a control character other than the line feed, DEL, a
// C1 control in UTF-8, an invisible format character (a bidirectional
// control, which reorders how the line reads; a zero-width character, the
// soft hyphen, the byte order mark, a tag character), or a byte outside valid
// UTF-8. Empty when there is none.
std::string Unsafe(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::string at = " at offset " + std::to_string(i);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\n') || b == 0x7F) return "control byte " + std::to_string(b) + at;
      ++i;
      continue;
    }
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return "invalid UTF-8" + at;
    char32_t cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return "invalid UTF-8" + at;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp <= 0x9F) return "C1 control" + at;
    if (cp == 0x00AD || cp == 0x061C || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) ||
        (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) ||
        cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE007F)) {
      return "invisible format character" + at;
    }
    i += len;
  }
  return "";
}

class HostileText : public ServiceTest {
 protected:
  std::string SeedGateway(const std::string& name, const std::string& status) {
    nlohmann::json doc;
    doc["gateways"] = nlohmann::json::array(
        {{{"account", "acct-demo"}, {"name", name}, {"location", "us-south"}, {"status", status}}});
    return emu_->Seed(doc)["gateways"][0]["id"].get<std::string>();
  }

  // A service answer given byte for byte, for bytes no JSON string can carry.
  void AnswerRaw(const std::string& path, const std::string& body) {
    emu_->QueueFault({{"method", "GET"}, {"path", path}, {"status", 200}, {"text_base64", base::base64::StdEncode(body)}});
  }

  static std::string RawGateway(const std::string& id, const std::string& name) {
    return "{\"created_at\":\"2020-03-31T10:00:00.000Z\",\"crn\":\"crn:v1:quorvel:public:ostrel-gateway:global:a/"
           "acct-demo::gateway:" + id + "\",\"global\":false,\"id\":\"" + id +
           "\",\"location\":\"us-south\",\"name\":\"" + name + "\",\"status\":\"available\"}";
  }
};

TEST_F(HostileText, NamesAndStatusesInTablesAreShownNotObeyed) {
  const std::string id = SeedGateway(kHostileName, kHostileStatus);
  const std::vector<std::vector<std::string>> commands = {{"gateways"}, {"gateway", id}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const auto r = home_.Run(args);
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(Unsafe(r.out), "") << r.out;
    EXPECT_EQ(Unsafe(r.err), "") << r.err;
    EXPECT_NE(r.out.find(e2e::Row("Name", kShownName, 17)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(e2e::Row("Status", kShownStatus, 17)), std::string::npos) << r.out;
  }
}

TEST_F(HostileText, JsonOutputKeepsTheServiceTextExactly) {
  SeedGateway(kHostileName, kHostileStatus);
  const auto r = home_.Run({"gateways", "--output", "json"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // C0 controls are escaped as JSON requires, and so are DEL and the C1
  // controls, which JSON would let stand: nothing a terminal acts on.
  EXPECT_EQ(Unsafe(r.out), "") << r.out;
  EXPECT_NE(r.out.find("\\u009b31m"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\u007f"), std::string::npos) << r.out;
  const auto doc = nlohmann::json::parse(r.out);  // throws on invalid UTF-8
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["name"], kHostileName);
  EXPECT_EQ(doc[0]["status"], kHostileStatus);
}

TEST_F(HostileText, ServiceErrorMessageInFailedIsShownNotObeyed) {
  const std::string id = SeedGateway("edge", "available");
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"},
                    {"status", 500},
                    {"code", "internal\x1b[8m_error"},
                    {"message", "broken\x1b]0;pwned\x07\x1b[2J\r\xc2\x9b" "A"}});
  const auto r = home_.Run({"gateway", id});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Unsafe(r.out), "") << r.out;
  EXPECT_EQ(Unsafe(r.err), "") << r.err;
  EXPECT_NE(r.out.find("FAILED\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("broken\\x1b]0;pwned\\x07\\x1b[2J\\x0d\\u009bA"), std::string::npos) << r.out;

  // A list failure too: the UI's FAILED on standard error, the message on standard output.
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 503}, {"message", "down\x1b[2J"}, {"count", 0}});
  const auto list = home_.Run({"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(list.exit_status, 1);
  EXPECT_EQ(Unsafe(list.out), "") << list.out;
  EXPECT_EQ(Unsafe(list.err), "") << list.err;
  EXPECT_NE(list.out.find("down\\x1b[2J"), std::string::npos) << list.out;
}

// A right-to-left override makes "gw-\u202etxt.exe" read as "gw-exe.txt";
// marks, embeddings and isolates reorder a line as well. Zero-width
// characters, the soft hyphen and the byte order mark make a name look like
// another one, and tag characters carry text nobody sees. Human output shows
// them all as escapes, in a record's name and in a paging token alike; JSON
// output keeps the name as sent.
TEST_F(HostileText, InvisibleFormatCharactersAreShownNotObeyed) {
  struct Case {
    const char* what;
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"bidirectional controls", "gw-\xe2\x80\xae" "txt.exe \xe2\x81\xa6" "x\xe2\x81\xa9 \xe2\x80\x8f",
       "gw-\\u202etxt.exe \\u2066x\\u2069 \\u200f"},
      {"Arabic letter mark", "gw\xd8\x9c" "1", "gw\\u061c1"},
      {"zero-width space", "gw\xe2\x80\x8b" "1", "gw\\u200b1"},
      {"zero-width non-joiner", "gw\xe2\x80\x8c" "1", "gw\\u200c1"},
      {"zero-width joiner", "gw\xe2\x80\x8d" "1", "gw\\u200d1"},
      {"word joiner", "gw\xe2\x81\xa0" "1", "gw\\u20601"},
      {"function application", "gw\xe2\x81\xa1" "1", "gw\\u20611"},
      {"invisible times", "gw\xe2\x81\xa2" "1", "gw\\u20621"},
      {"invisible separator", "gw\xe2\x81\xa3" "1", "gw\\u20631"},
      {"invisible plus", "gw\xe2\x81\xa4" "1", "gw\\u20641"},
      {"byte order mark", "\xef\xbb\xbfgw1", "\\ufeffgw1"},
      {"soft hyphen", "gw\xc2\xad" "1", "gw\\u00ad1"},
      {"Mongolian vowel separator", "gw\xe1\xa0\x8e" "1", "gw\\u180e1"},
      {"tag characters", "gw1\xf3\xa0\x80\x81\xf3\xa0\x81\x81\xf3\xa0\x81\xbf",
       "gw1\\U000e0001\\U000e0041\\U000e007f"},
      {"language tag, first of the block", "\xf3\xa0\x80\x80gw", "\\U000e0000gw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    const std::string id = SeedGateway(c.name, "available");
    const std::vector<std::vector<std::string>> commands = {{"gateways"}, {"gateway", id}};
    for (const auto& args : commands) {
      SCOPED_TRACE(args[0]);
      const auto r = home_.Run(args);
      ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
      EXPECT_EQ(Unsafe(r.out), "") << r.out;
      EXPECT_NE(r.out.find(e2e::Row("Name", c.shown, 17)), std::string::npos) << r.out;
    }
    const auto json = home_.Run({"gateways", "--output", "json"});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)[0]["name"], c.name);
  }

  const std::string page = R"({"ostrel_gateways":[],"next":{"href":")" + emu_->base_url() +
                           R"(/v1/ostrel_gateways?limit=0&start=loop%E2%80%AEpot"}})";
  emu_->QueueFault({{"path", "/v1/ostrel_gateways"}, {"status", 200}, {"body", "text"}, {"text", page}, {"count", 0}});
  const auto r = home_.Run({"gateways"});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Unsafe(r.out), "") << r.out;
  EXPECT_NE(r.out.find("The service sent the paging token loop\\u202epot again."), std::string::npos) << r.out;
}

// With the trace on the terminal, the dump of the service's answer is shown
// in visible form like the rest of the output; its CR LF line ends stay.
TEST_F(HostileText, TraceOnTheTerminalShowsTheAnswerNotObeyed) {
  emu_->QueueFault({{"path", "/v1/locations"},
                    {"status", 503},
                    {"body", "text"},
                    {"text", "x\x1b]0;PWNED\x07\x1b[2J\r\xc2\x9b" "31m"},
                    {"count", 0}});
  const auto r = home_.Run({"locations"}, "", {{"SKYLOOM_TRACE", "true"}});
  emu_->ClearFaults();
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("RESPONSE:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("HTTP/1.1 503 Service Unavailable\r\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("x\\x1b]0;PWNED\\x07\\x1b[2J\\x0d\\u009b31m"), std::string::npos) << r.err;
  std::string err = r.err;
  for (size_t at; (at = err.find("\r\n")) != std::string::npos;) err.erase(at, 1);
  EXPECT_EQ(Unsafe(err), "") << r.err;
  EXPECT_EQ(Unsafe(r.out), "") << r.out;
}

// The account's name (from the account service, kept in the host's file) is
// a value of every announcement.
TEST_F(HostileText, AnnouncementValuesAreShownNotObeyed) {
  home_.LoginAt(*emu_, "demo-key", "Evil\x1b]0;pwned\x07\rAccount\xc2\x9b");
  const auto r = home_.Run({"gateways"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(Unsafe(r.out), "") << r.out;
  EXPECT_EQ(r.out.rfind("Listing gateways under account Evil\\x1b]0;pwned\\x07\\x0dAccount\\u009b as user "
                        "demo@example.com...\n",
                        0),
            0u)
      << r.out;
}

// An identifier typed on the command line is a value of the announcements
// too, whichever command announces it.
TEST_F(HostileText, AnnouncedIdentifiersAreShownNotObeyed) {
  const std::string kWho = " under account Demo Account as user demo@example.com...\n";
  struct Case {
    std::vector<std::string> args;
    std::string announcement;
  };
  const Case cases[] = {
      {{"gateway", kHostileName}, "Listing gateway for GatewayID: " + kShownName + kWho},
      {{"gateway-update", kHostileName, "--name", "n"}, "Updating gateway " + kShownName + kWho},
      {{"gateway-delete", "-f", kHostileName}, "Deleting gateway " + kShownName + kWho},
      {{"connections", kHostileName}, "Listing connections for gateway " + kShownName + kWho},
      {{"connection", kHostileName, "c-" + kHostileName},
       "Listing Connection for gateway " + kShownName + " and connection c-" + kShownName + kWho},
      {{"connection-delete", "-f", "gw-1", kHostileName},
       "Deleting connection " + kShownName + " on gateway gw-1" + kWho},
      {{"location", kHostileName}, "Fetching information for location:" + kShownName + kWho},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = home_.Run(c.args);
    EXPECT_EQ(r.out.rfind(c.announcement, 0), 0u) << r.out;
    EXPECT_EQ(Unsafe(r.out), "") << r.out;
    EXPECT_EQ(Unsafe(r.err), "") << r.err;
  }
}

// The JSON reader refuses a document with bytes outside UTF-8, so the command
// fails cleanly: no crash, the FAILED message shows U+FFFD for the bytes, and
// JSON mode writes no document at all rather than a broken one.
TEST_F(HostileText, MalformedUtf8InANameFailsCleanly) {
  const std::string id = "a0000000-0000-4000-8000-0000000000ff";
  const std::string raw = "bad\xff\xfename";
  const std::string list = "{\"first\":{\"href\":\"" + emu_->base_url() +
                           "/v1/ostrel_gateways?limit=50&version=2020-03-31\"},\"limit\":50,\"total_count\":1,"
                           "\"ostrel_gateways\":[" + RawGateway(id, raw) + "]}";
  const struct {
    std::vector<std::string> args;
    std::string path;
    std::string body;
  } cases[] = {
      {{"gateways"}, "/v1/ostrel_gateways", list},
      {{"gateway", id}, "/v1/ostrel_gateways/" + id, RawGateway(id, raw)},
      {{"gateways", "--output", "json"}, "/v1/ostrel_gateways", list},
      {{"gateway", id, "--output", "json"}, "/v1/ostrel_gateways/" + id, RawGateway(id, raw)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args.back() : c.args[0]);
    AnswerRaw(c.path, c.body);
    const auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(Unsafe(r.out), "") << r.out;
    EXPECT_EQ(Unsafe(r.err), "") << r.err;
    EXPECT_NE(r.out.find("FAILED\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ill-formed UTF-8"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('{'), std::string::npos) << "no partial JSON document";
  }
}

}  // namespace
