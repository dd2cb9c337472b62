/*
 * Runs Sanitize over a table of texts and compares each result with the full expected string, so
 * damage to the surrounding text fails a row just as a secret left in does. The rows cover three
 * shapes of credential: header lines, key=value parameters and JSON string members. Among them
 * stand near misses, such as a lower-case header name, that must come back unchanged.
 */
#include "sdk/trace/sanitize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sdk::trace::Sanitize;

// Spelled out here, so a change to the marker that Sanitize writes fails the masking rows.
const std::string H = "[PRIVATE DATA HIDDEN]";

TEST(SanitizeTest, MasksCredentials) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  // A masked header loses its carriage return but keeps the line feed. A parameter's value ends at
  // the next '&'; without one the mask runs on over line ends, so in
  // "a=1&Password=hunter2\r\nHost: h" the Host line goes too. Blanks between a masked JSON name
  // and its value are dropped.
  const Case cases[] = {
      {"bearer token header, carriage return included",
       "GET /v1/x HTTP/1.1\r\nAuthorization: Bearer eyJhbGciOi.abc\r\nAccept: */*\r\n",
       "GET /v1/x HTTP/1.1\r\nAuthorization: " + H + "\nAccept: */*\r\n"},
      {"X-Auth headers", "X-Auth-Refresh-Token: r3fr3sh\r\nX-Auth-Token: t\r\nX-Other: keep\r\n",
       "X-Auth-Refresh-Token: " + H + "\nX-Auth-Token: " + H + "\nX-Other: keep\r\n"},
      {"header names match with exact case", "authorization: Bearer abc\r\nx-auth-token: t\r\n",
       "authorization: Bearer abc\r\nx-auth-token: t\r\n"},
      {"only at the start of a line", "Via: Authorization: x\n", "Via: Authorization: x\n"},
      {"refresh token form: grant_type stays",
       "grant_type=refresh_token&refresh_token=abc.def-123&response_type=cloud_iam",
       "grant_type=refresh_token&refresh_token=" + H + "&response_type=cloud_iam"},
      {"apikey followed by another parameter", "GET /v1/x?apikey=s3cr3t&version=2020-03-31 HTTP/1.1",
       "GET /v1/x?apikey=" + H + "&version=2020-03-31 HTTP/1.1"},
      {"last parameter: masked to the end of the text", "a=1&Password=hunter2\r\nHost: h\r\n\r\n",
       "a=1&Password=" + H},
      {"passcode, any letter case", "PassCode=1234&x=1", "PassCode=" + H + "&x=1"},
      {"key ending in a listed word", "user_password=p&iam_token=t&", "user_password=" + H + "&iam_token=" + H + "&"},
      {"JSON token response",
       R"({"access_token":"eyJ.x.y","refresh_token":"r1","token_type":"Bearer","expires_in":3600})",
       R"({"access_token":")" + H + R"(","refresh_token":")" + H + R"(","token_type":"Bearer","expires_in":3600})"},
      {"JSON with blanks and line breaks", "{\n  \"apiKey\": \"k\",\n  \"name\": \"n\"\n}",
       "{\n  \"apiKey\":\"" + H + "\",\n  \"name\": \"n\"\n}"},
      {"JSON name with an underscore after the word", R"({"password_hint":"p","token_type":"t"})",
       R"({"password_hint":"p","token_type":"t"})"},
      {"JSON value runs to the last quote before a comma", R"({"password":"a\"b", "x":1})",
       R"({"password":")" + H + R"(", "x":1})"},
      {"bytes that are not UTF-8 after a parameter's secret", "refresh_token=s3cr3t\x9a\xff tail",
       "refresh_token=" + H},
      {"bytes that are not UTF-8 in a member's secret", "{\"apikey\": \"k\xc3\", \"n\":1}",
       "{\"apikey\":\"" + H + "\", \"n\":1}"},
      {"Latin-1 header value", "Authorization: Bearer \xe9t\xe9\r\nX: y", "Authorization: " + H + "\nX: y"},
      {"nothing to mask", "GET /v1/locations?version=2020 HTTP/1.1\r\n", "GET /v1/locations?version=2020 HTTP/1.1\r\n"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rest.
  for (const auto& c : cases) EXPECT_EQ(Sanitize(c.in), c.want) << c.name;
}

}  // namespace
