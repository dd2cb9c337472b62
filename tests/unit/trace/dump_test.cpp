/*
 * Checks how HTTP requests and responses are turned into text and written as trace entries. The
 * dump functions build the plain HTTP/1.1 form, and the trace functions add a heading with the
 * time, hide private data and write the entry to a logger. The expected text is compared byte for
 * byte, so time zone and colour, both shared by the whole process, are fixed before each test and
 * restored after it. One test compares the same response on a terminal logger and in a trace file.
 */
#include "sdk/trace/dump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "sdk/terminal/color.h"

namespace {

using namespace sdk::trace;
using namespace std::chrono_literals;
using sdk::terminal::StringWriter;

// The text expected wherever a trace entry replaces a private value.
const std::string kHidden = "[PRIVATE DATA HIDDEN]";

// Fixes the local time zone (and colour off) for one test.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied into a string because the pointer from getenv may no longer be valid once
    // Zone calls setenv.
    const char* tz = std::getenv("TZ");
    saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    Zone("UTC");
    sdk::terminal::SetNoColor(true);
  }
  void TearDown() override {
    // A variable that was not set must be removed again, since an empty TZ is not the same as
    // none.
    if (saved_tz_) {
      ::setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    sdk::terminal::SetNoColor(saved_colour_);
  }
  // tzset makes the C library take up the new zone for the local times that follow.
  static void Zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // 2020-05-04T11:02:11Z
  static Clock::time_point At() { return Clock::from_time_t(1588590131); }

  StringWriter out_;
  // Must stay below out_, which has to exist before a logger is built on it.
  loggerImpl log_{out_};

 private:
  std::optional<std::string> saved_tz_;
  bool saved_colour_ = sdk::terminal::NoColor();
};

// A request with something to drop, sort and hide: user info and a fragment in the URL, headers
// out of order, a bearer token and a password in the body.
RequestDump CreateGateway() {
  return RequestDump{
      "POST",
      "https://user:pw@api.example.test:8443/v1/ostrel_gateways?version=2020-03-31#part",
      {{"Content-Type", "application/json"}, {"Authorization", "Bearer eyJ.abc"}, {"Accept", "application/json"}},
      R"({"name":"gw1","password":"p"})",
      nullptr};
}

// User info and fragment are left out of the request, the port stays in Host, and the other
// headers are sorted by name. The dump itself hides nothing; token and password are still in it,
// and only the trace entry masks them.
TEST_F(DumpTest, RequestInHttp11Form) {
  auto dump = DumpRequest(CreateGateway(), true);
  ASSERT_TRUE(dump.ok());
  EXPECT_EQ(*dump,
            "POST /v1/ostrel_gateways?version=2020-03-31 HTTP/1.1\r\n"
            "Host: api.example.test:8443\r\n"
            "Accept: application/json\r\n"
            "Authorization: Bearer eyJ.abc\r\n"
            "Content-Type: application/json\r\n"
            "\r\n"
            R"({"name":"gw1","password":"p"})");
}

TEST_F(DumpTest, RequestEdgeCases) {
  struct Case {
    const char* name;
    RequestDump req;
    std::string want;
  };
  // Sorting by name is stable: X-A moves to the front, while the two X-B values stay in the order
  // 2, 1. Host comes from the URL, not from the header list. A carriage return and a line feed in
  // a value each become a space, hence two spaces before "Authorization".
  const Case cases[] = {
      {"no path, default method", {"", "http://127.0.0.1:9000", {}, "", nullptr},
       "GET / HTTP/1.1\r\nHost: 127.0.0.1:9000\r\n\r\n"},
      {"query without path", {"GET", "https://h?start=abc", {}, "", nullptr}, "GET /?start=abc HTTP/1.1\r\nHost: h\r\n\r\n"},
      {"repeated names keep their order, Host is not repeated",
       {"GET", "https://h/x", {{"X-B", "2"}, {"Host", "evil"}, {"X-A", "1"}, {"X-B", "1"}}, "", nullptr},
       "GET /x HTTP/1.1\r\nHost: h\r\nX-A: 1\r\nX-B: 2\r\nX-B: 1\r\n\r\n"},
      {"line breaks in a value cannot start a new line",
       {"GET", "https://h/x", {{"X-Note", "a\r\nAuthorization: b"}}, "", nullptr},
       "GET /x HTTP/1.1\r\nHost: h\r\nX-Note: a  Authorization: b\r\n\r\n"},
  };
  for (const auto& c : cases) {
    auto dump = DumpRequest(c.req, true);
    ASSERT_TRUE(dump.ok()) << c.name;
    EXPECT_EQ(*dump, c.want) << c.name;
  }
}

TEST_F(DumpTest, RequestEntryIsMasked) {
  TraceRequest(log_, CreateGateway(), At());
  // The masked header line ends in a bare line feed, as the marker also takes the place of the
  // carriage return; the other header lines keep both characters. In the body only the password's
  // value changes.
  EXPECT_EQ(out_.str(),
            "\nREQUEST: [2020-05-04T11:02:11Z]\n"
            "POST /v1/ostrel_gateways?version=2020-03-31 HTTP/1.1\r\n"
            "Host: api.example.test:8443\r\n"
            "Accept: application/json\r\n"
            "Authorization: " + kHidden + "\n"
            "Content-Type: application/json\r\n"
            "\r\n"
            R"({"name":"gw1","password":")" + kHidden + "\"}\n");
  // Heading, headers and body go out together, so another entry cannot land between them.
  EXPECT_EQ(out_.Writes(), 1u);
}

TEST_F(DumpTest, MultipartBodyStaysOut) {
  RequestDump req{"POST",
                  "https://h/upload",
                  {{"Content-Type", "multipart/form-data; boundary=xyz"}},
                  "--xyz\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nSECRET\r\n--xyz--\r\n",
                  nullptr};
  // The headers are still shown, but the whole body gives way to a marker, so no field of the form
  // is written.
  TraceRequest(log_, req, At());
  EXPECT_EQ(out_.str(),
            "\nREQUEST: [2020-05-04T11:02:11Z]\n"
            "POST /upload HTTP/1.1\r\nHost: h\r\nContent-Type: multipart/form-data; boundary=xyz\r\n\r\n\n"
            "[MULTIPART/FORM-DATA CONTENT HIDDEN]\n");
}

TEST_F(DumpTest, DumpFailuresAreReportedInsteadOfTheDump) {
  // Without a scheme the URL cannot be dumped, and the entry consists of the error alone, with no
  // REQUEST heading.
  TraceRequest(log_, RequestDump{"GET", "/relative/only", {}, "", nullptr}, At());
  EXPECT_EQ(out_.str(), "An error occurred while dumping request:\nunsupported request URL: no scheme\n");
  out_.Take();
  // An error stored with the response takes the place of its dump. The %s in the message shows
  // that the text is not used as a template.
  ResponseDump resp{200, "OK", {}, "", base::MakeError("unexpected EOF 100%s")};
  TraceResponse(log_, resp, At(), At());
  EXPECT_EQ(out_.str(), "An error occurred while dumping response:\nunexpected EOF 100%s\n");
}

TEST_F(DumpTest, ResponseEntryWithElapsedMilliseconds) {
  ResponseDump resp{200,
                    "OK",
                    {{"Content-Type", "application/json"}, {"Content-Length", "60"}},
                    R"({"access_token":"eyJ.x","token_type":"Bearer","expires_in":3600})",
                    nullptr};
  // 1500 microseconds are 1.5 ms, printed without decimals as 2.
  TraceResponse(log_, resp, At(), At() + 1500us);
  // Only the value of access_token is hidden; token_type and expires_in stay readable.
  // Content-Length is printed as received, although the marker changes the length of the body.
  EXPECT_EQ(out_.str(),
            "\nRESPONSE: [2020-05-04T11:02:11Z] Elapsed: 2ms\n"
            "HTTP/1.1 200 OK\r\nContent-Length: 60\r\nContent-Type: application/json\r\n\r\n"
            R"({"access_token":")" + kHidden + R"(","token_type":"Bearer","expires_in":3600})" "\n");
}

TEST_F(DumpTest, StatusLine) {
  struct Case {
    int code;
    std::string reason;
    std::string want;
  };
  // An empty reason is filled in from the code, with "status code 418" where no text is known. A
  // reason that already starts with the code, such as "201 Created", does not show it twice.
  const Case cases[] = {{404, "", "HTTP/1.1 404 Not Found\r\n\r\n"},
                        {201, "201 Created", "HTTP/1.1 201 Created\r\n\r\n"},
                        {418, "", "HTTP/1.1 418 status code 418\r\n\r\n"},
                        {500, "Oops", "HTTP/1.1 500 Oops\r\n\r\n"}};
  for (const auto& c : cases) EXPECT_EQ(*DumpResponse({c.code, c.reason, {}, "", nullptr}), c.want) << c.code;
}

TEST_F(DumpTest, HeadingsAreBoldOnAColourTerminal) {
  sdk::terminal::SetNoColor(false);
  // 2.499 ms is rounded down to 2, the counterpart to 1.5 becoming 2.
  TraceResponse(log_, ResponseDump{204, "No Content", {}, "", nullptr}, At(), At() + 2499us);
  // Only the labels are bold; time and duration stay plain.
  EXPECT_EQ(out_.str(),
            "\n\x1b[1mRESPONSE:\x1b[0m [2020-05-04T11:02:11Z] \x1b[1mElapsed:\x1b[0m 2ms\n"
            "HTTP/1.1 204 No Content\r\n\r\n\n");
}

// What the service sends could drive the terminal: on the error stream the
// dumps show it in visible form, keeping the message's CR LF line ends, line
// feeds and tabs; a trace file keeps every byte.
TEST_F(DumpTest, OnTheTerminalServiceTextIsShownNotObeyed) {
  // Covers each kind of control data: escape sequences, a bell, a carriage return with and without
  // a line feed, U+009B in its two-byte UTF-8 form, and the byte 0xff, which is not valid UTF-8.
  const ResponseDump resp{503,
                          "Service\x1b[2J Unavailable",
                          {{"X-Note", "a\x07" "b"}},
                          "x\x1b]0;PWNED\x07\x1b[2J\r\n\tline\rover\xc2\x9b" "31m\n\xff end",
                          nullptr};
  // The percent-encoded escape is ordinary text and stays as it is; the raw one after it has to be
  // made visible.
  const RequestDump req{"GET", "https://h/v1/ostrel_gateways?start=t%1B%5B2J\x1b[2J", {}, "", nullptr};
  const std::string shown_response =
      "HTTP/1.1 503 Service\\x1b[2J Unavailable\r\nX-Note: a\\x07b\r\n\r\n"
      "x\\x1b]0;PWNED\\x07\\x1b[2J\r\n\tline\\x0dover\\u009b31m\n\xEF\xBF\xBD end";

  TraceResponse(log_, resp, At(), At());
  TraceRequest(log_, req, At());
  EXPECT_EQ(out_.str(), "\nRESPONSE: [2020-05-04T11:02:11Z] Elapsed: 0ms\n" + shown_response +
                            "\n\nREQUEST: [2020-05-04T11:02:11Z]\n"
                            "GET /v1/ostrel_gateways?start=t%1B%5B2J\\x1b[2J HTTP/1.1\r\nHost: h\r\n\r\n\n");

  // A writable array, because mkstemp puts the chosen name in place of the X characters.
  char path[] = "/tmp/ox-dump-test-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    // The inner block ends the logger's life before the file is read back.
    auto file = NewFileLogger(path);
    EXPECT_FALSE(file->OnTerminal());
    TraceResponse(*file, resp, At(), At());
  }
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path);
  // Equal to the untouched dump, so the file holds the raw control bytes.
  EXPECT_EQ(written, "\nRESPONSE: [2020-05-04T11:02:11Z] Elapsed: 0ms\n" + *DumpResponse(resp) + "\n");
}

TEST_F(DumpTest, TimesCarryTheLocalOffset) {
  struct Case {
    const char* tz;
    std::string want;
  };
  // POSIX zone strings count the other way round: UTC-2 is two hours ahead, so 11:02 becomes
  // 13:02+02:00, and 3:30 is behind, giving 07:32-03:30.
  const Case cases[] = {{"UTC", "2020-05-04T11:02:11Z"},
                        {"UTC-2", "2020-05-04T13:02:11+02:00"},
                        {"<-0330>3:30", "2020-05-04T07:32:11-03:30"}};
  for (const auto& c : cases) {
    Zone(c.tz);
    // The 999 milliseconds are cut off, not rounded up, so the second stays 11.
    EXPECT_EQ(FormatRFC3339(At() + 999ms), c.want) << c.tz;
  }
}

TEST(ElapsedTest, Milliseconds) {
  const auto t = Clock::from_time_t(0);
  // The fraction is kept here; rounding to whole milliseconds happens only when an entry is
  // printed.
  EXPECT_DOUBLE_EQ(ElapsedMilliseconds(t, t + 1500us), 1.5);
  EXPECT_DOUBLE_EQ(ElapsedMilliseconds(t, t + 2s + 250ms), 2250.0);
  EXPECT_DOUBLE_EQ(ElapsedMilliseconds(t, t), 0.0);
}

}  // namespace
