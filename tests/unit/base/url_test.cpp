// The parts of a request URL as they go on the request line and to the
// connection: nothing decoded, the scheme's port when none is given.
#include "base/url.h"

#include <gtest/gtest.h>

#include <string>

namespace base::url {
namespace {

TEST(SplitRequestURL, PartsAsWritten) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* target;
  };
  const Case cases[] = {
      {"http://h", "http", "h", 80, "/"},
      {"https://h", "https", "h", 443, "/"},
      {"HTTPS://Api.Example.com:8443/v1/x", "https", "Api.Example.com", 8443, "/v1/x"},
      {"http://h/a%2Fb%zz/./../c", "http", "h", 80, "/a%2Fb%zz/./../c"},  // escapes and dots kept
      {"http://h?x=1", "http", "h", 80, "/?x=1"},
      {"http://h/p?", "http", "h", 80, "/p?"},  // an empty query still goes out
      {"http://h/p?a=%20#frag", "http", "h", 80, "/p?a=%20"},
      {"http://user:pw@h:81/p", "http", "h", 81, "/p"},
      {"http://[::1]:8080/p", "http", "::1", 8080, "/p"},
      {"https://[::1]/p", "https", "::1", 443, "/p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto t = SplitRequestURL(c.url);
    ASSERT_TRUE(t.ok()) << t.error()->Message();
    EXPECT_EQ(t->scheme, c.scheme);
    EXPECT_EQ(t->host, c.host);
    EXPECT_EQ(t->port, c.port);
    EXPECT_EQ(t->path_and_query, c.target);
  }
}

TEST(SplitRequestURL, Malformed) {
  for (const char* url : {"http://", "http://:80/", "http://[::1/p", "http://h:0/", "http://h:65536/", "http://h:8x/",
                          "http://h:-1/", "http://h\n/"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(SplitRequestURL(url).ok());
  }
}

}  // namespace
}  // namespace base::url
