/*
 * Builds requests and checks the exact URL, headers and body that would go to the transport;
 * nothing is sent. A request collects its parts through chained calls, and Build turns them into
 * the final form or returns an error. What was added decides the body: files make it multipart,
 * fields without files make it a URL-encoded form, and otherwise the given body is used. Build can
 * be called again on the same request and then encodes the body afresh.
 */
#include "sdk/common/rest/request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/common/rest/multipart.h"
#include "unit/rest/fake_transport.h"

namespace {

using sdk::rest::Request;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A helper that returns a value cannot use the ASSERT macros, so a failed build is recorded and an
// empty request returned. The calling test goes on and its own comparisons then fail too.
base::http::Request MustBuild(const Request& r) {
  auto built = r.Build();
  EXPECT_TRUE(built.ok()) << base::MessageOf(built.error());
  return built.ok() ? built.value() : base::http::Request{};
}

TEST(RestRequest, QueryIsMergedIntoTheURLAndReencodedWithSortedKeys) {
  struct Case {
    const char* name;
    const char* raw_url;
    std::vector<std::pair<std::string, std::string>> query;
    const char* want;
  };
  // Added parameters are merged with those in the URL and sorted by key, so b=2 plus a=1 gives
  // a=1&b=2. Values of one key keep their order, the URL's own first. Without added parameters
  // nothing is re-encoded: z stays before a, and %7e keeps its form. A space becomes a plus sign
  // in the query but %20 in the path, and %2F in a path stays escaped, since decoding it would
  // split the segment in two.
  const Case cases[] = {
      {"own query kept and sorted", "https://h/v1/x?b=2", {{"a", "1"}}, "https://h/v1/x?a=1&b=2"},
      {"no parameters: raw URL untouched", "https://h/v1/x?z=1&a=%7e", {}, "https://h/v1/x?z=1&a=%7e"},
      {"values of one key keep their order", "https://h/x?k=1", {{"k", "2"}, {"k", "0"}}, "https://h/x?k=1&k=2&k=0"},
      {"values escaped", "https://h/x", {{"start", "c2VxOjUx=="}, {"q", "a b&c"}},
       "https://h/x?q=a+b%26c&start=c2VxOjUx%3D%3D"},
      {"escaped path segment survives", "https://h/v1/ostrel_gateways/ab%2Fc", {{"version", "2020-03-31"}},
       "https://h/v1/ostrel_gateways/ab%2Fc?version=2020-03-31"},
      {"fragment stays last", "https://h/x?b=1#frag", {{"a", "2"}}, "https://h/x?a=2&b=1#frag"},
      {"path not validly written is escaped", "https://h/a b", {{"a", "1"}}, "https://h/a%20b?a=1"},
      {"host only", "https://h", {{"a", "1"}}, "https://h?a=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request r("GET", c.raw_url);
    for (const auto& [k, v] : c.query) r.Query(k, v);
    EXPECT_EQ(MustBuild(r).url, c.want);
  }
}

TEST(RestRequest, BuildFailures) {
  Request bad_url("GET", "https://h/x%zz");
  // A parameter makes Build take the URL apart to merge the query, and there the bad escape is
  // found.
  bad_url.Query("a", "1");
  auto built = bad_url.Build();
  ASSERT_FALSE(built.ok());
  EXPECT_THAT(built.error()->Message(), HasSubstr("invalid URL escape"));

  Request bad_method("GE T", "https://h/x");
  built = bad_method.Build();
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error()->Message(), "net/http: invalid method \"GE T\"");

  Request json("POST", "https://h/x");
  // The encoder runs inside Build, so its error appears there, with a prefix that says which step
  // failed.
  json.Body(sdk::rest::JSONBody{[]() -> base::Result<std::string> { return base::MakeError("unsupported value"); }});
  built = json.Build();
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error()->Message(), "Invalid JSON request: unsupported value");
}

TEST(RestRequest, CustomBodies) {
  Request text("POST", "https://h/x");
  // Text goes out as it stands, quotes included, and Build adds no Content-Type for it.
  text.Body(sdk::rest::TextBody{"\"plain\" text"});
  EXPECT_EQ(MustBuild(text).body, "\"plain\" text");
  EXPECT_TRUE(ox_test::HeaderValues(MustBuild(text), "Content-Type").empty());

  Request bytes("POST", "https://h/x");
  // The length is given because a string made from the bare literal would end at the zero byte and
  // be empty.
  bytes.Body(sdk::rest::BytesBody{std::string("\0\x01", 2)});
  EXPECT_EQ(MustBuild(bytes).body, std::string("\0\x01", 2));

  // A JSON body is encoded at every build: the retry after a renewal sends
  // it again.
  int encodes = 0;
  Request json("POST", "https://h/x");
  json.Body(sdk::rest::JSONBody{[&encodes]() -> base::Result<std::string> {
    ++encodes;
    return std::string(R"({"name":"gw"})");
  }});
  EXPECT_EQ(MustBuild(json).body, R"({"name":"gw"})");
  EXPECT_EQ(MustBuild(json).body, R"({"name":"gw"})");
  EXPECT_EQ(encodes, 2);

  Request none("GET", "https://h/x");
  EXPECT_EQ(MustBuild(none).body, "");
}

TEST(RestRequest, FormFieldsWinOverTheBody) {
  Request r("POST", "https://h/identity/token");
  // The fields replace both the body and the content type set before them, so a leftover JSON
  // header cannot mislabel the form.
  r.Set("Content-Type", "application/json")
      .Body(sdk::rest::TextBody{"ignored"})
      .Field("response_type", "cloud_iam")
      .Field("grant_type", "refresh_token")
      .Field("refresh_token", "r/1 +=");
  const auto built = MustBuild(r);
  // Fields are sorted by name, not kept in the order of the calls. In the token value the slash
  // becomes %2F, the space a plus sign, the plus sign %2B and the equals sign %3D.
  EXPECT_EQ(built.body, "grant_type=refresh_token&refresh_token=r%2F1+%2B%3D&response_type=cloud_iam");
  EXPECT_EQ(ox_test::HeaderValues(built, "Content-Type"),
            std::vector<std::string>{"application/x-www-form-urlencoded"});
}

TEST(RestRequest, HeadersInCanonicalFormAddAndSet) {
  EXPECT_EQ(sdk::rest::CanonicalHeaderKey("content-type"), "Content-Type");
  EXPECT_EQ(sdk::rest::CanonicalHeaderKey("X-AUTH-refresh-TOKEN"), "X-Auth-Refresh-Token");
  // A space is not allowed in a header name, so the key comes back unchanged instead of being
  // partly recased.
  EXPECT_EQ(sdk::rest::CanonicalHeaderKey("bad key"), "bad key");

  Request r("GET", "https://h/x");
  // Add appends and Set replaces, and both treat different spellings as one header: two languages
  // remain in order, while X-One keeps only the 2.
  r.Add("accept-language", "de-DE").Add("Accept-Language", "de").Add("x-one", "1").Set("X-ONE", "2");
  const auto built = MustBuild(r);
  EXPECT_EQ(ox_test::HeaderValues(built, "Accept-Language"), (std::vector<std::string>{"de-DE", "de"}));
  EXPECT_EQ(ox_test::HeaderValues(built, "X-One"), std::vector<std::string>{"2"});
  for (const auto& h : built.headers) EXPECT_TRUE(h.name == "Accept-Language" || h.name == "X-One") << h.name;
}

TEST(RestRequest, MultipartBodyHasFilePartsThenFields) {
  int reads = 0;
  Request r("POST", "https://h/upload");
  // The field is added before the files, yet its part comes after them in the body. The text body
  // is ignored as soon as there are files.
  r.Field("note", "hello")
      .Body(sdk::rest::TextBody{"ignored"})
      .File("doc", sdk::rest::File{"a\"b\\c.txt",
                                   [&reads]() -> base::Result<std::string> {
                                     ++reads;
                                     return std::string("content");
                                   },
                                   ""})
      .File("doc", sdk::rest::File{"second.json", []() -> base::Result<std::string> { return std::string("{}"); },
                                   "application/json"});
  // Built once and kept, because the boundary in the header has to match the one in this very
  // body.
  const auto built = MustBuild(r);
  const auto type = ox_test::HeaderValues(built, "Content-Type");
  ASSERT_EQ(type.size(), 1u);
  ASSERT_THAT(type[0], StartsWith("multipart/form-data; boundary="));
  const std::string boundary = type[0].substr(std::string("multipart/form-data; boundary=").size());
  EXPECT_EQ(boundary.size(), 60u);
  // Parts are separated by the boundary with two leading dashes, and the last one also has two
  // trailing dashes. The quote and the backslash in the first file name are escaped, and its empty
  // type becomes application/octet-stream.
  const std::string want = "--" + boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"doc\"; filename=\"a\\\"b\\\\c.txt\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\ncontent\r\n--" +
                           boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"doc\"; filename=\"second.json\"\r\n"
                           "Content-Type: application/json\r\n\r\n{}\r\n--" +
                           boundary + "\r\n" + "Content-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n--" +
                           boundary + "--\r\n";
  EXPECT_EQ(built.body, want);
  // Checked before the next build, which has to produce the body again.
  EXPECT_EQ(reads, 1);
  EXPECT_NE(MustBuild(r).headers, built.headers) << "the boundary is random";

  Request failing("POST", "https://h/upload");
  // An error from a file's reader comes out of Build unchanged, unlike that of a JSON encoder,
  // which gets a prefix.
  failing.File("f", sdk::rest::File{"x", []() -> base::Result<std::string> { return base::MakeError("read x: EIO"); },
                                    ""});
  auto err = failing.Build();
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.error()->Message(), "read x: EIO");
}

TEST(RestRequest, QuoteEscaper) {
  EXPECT_EQ(sdk::rest::quoteEscaper(R"(plain)"), "plain");
  // The quote and the backslash each get a backslash in front; otherwise a quote in a file name
  // would end the quoted value in the part's header too early.
  EXPECT_EQ(sdk::rest::quoteEscaper(R"(a"b\c)"), R"(a\"b\\c)");
}

}  // namespace
