// The proxy choice from the environment, as libcurl makes it (the Linux
// transport leaves it to libcurl; the Windows transport makes it itself):
// which variable serves which scheme, the fallback, empty values, and the
// no_proxy matching rules. The expectations were checked against curl 7.88
// with a refusing proxy on loopback.
#include "base/http/proxy_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace base::http {
namespace {

struct ProxyEnvCase {
  const char* name;
  const char* url;
  std::map<std::string, std::string> env;
  const char* expect;  // "variable=value" of the chosen proxy, "" for a direct connection
};

void PrintTo(const ProxyEnvCase& c, std::ostream* os) { *os << c.name; }

EnvLookup FakeEnv(const std::map<std::string, std::string>& vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

class ProxyChoiceTest : public ::testing::TestWithParam<ProxyEnvCase> {};

TEST_P(ProxyChoiceTest, FollowsLibcurlsRules) {
  const auto& c = GetParam();
  const auto choice = ChooseProxy(c.url, FakeEnv(c.env));
  const std::string got = choice ? choice->variable + "=" + choice->value : "";
  EXPECT_EQ(got, c.expect);
}

const char kP1[] = "http://127.0.0.1:1";
const char kP2[] = "http://127.0.0.1:2";

INSTANTIATE_TEST_SUITE_P(
    Variables, ProxyChoiceTest,
    ::testing::Values(
        ProxyEnvCase{"NothingSet", "https://api.example.com/v1", {}, ""},
        ProxyEnvCase{"HttpProxyForHttp", "http://a.example.com/", {{"http_proxy", kP1}}, "http_proxy=http://127.0.0.1:1"},
        // Upper-case HTTP_PROXY is never read (a CGI server sets it from a
        // client's "Proxy:" header).
        ProxyEnvCase{"UpperHttpProxyIgnored", "http://a.example.com/", {{"HTTP_PROXY", kP1}}, ""},
        ProxyEnvCase{"HttpProxyNotForHttps", "https://a.example.com/", {{"http_proxy", kP1}}, ""},
        ProxyEnvCase{"HttpsProxyNotForHttp", "http://a.example.com/", {{"https_proxy", kP1}, {"HTTPS_PROXY", kP1}}, ""},
        ProxyEnvCase{"UpperHttpsProxy", "https://a.example.com/", {{"HTTPS_PROXY", kP1}}, "HTTPS_PROXY=http://127.0.0.1:1"},
        ProxyEnvCase{"LowerHttpsProxyFirst", "https://a.example.com/", {{"https_proxy", kP1}, {"HTTPS_PROXY", kP2}},
                     "https_proxy=http://127.0.0.1:1"},
        ProxyEnvCase{"SchemeLetterCase", "HTTPS://a.example.com/", {{"https_proxy", kP1}}, "https_proxy=http://127.0.0.1:1"},
        ProxyEnvCase{"AllProxyFallback", "http://a.example.com/", {{"ALL_PROXY", kP2}}, "ALL_PROXY=http://127.0.0.1:2"},
        ProxyEnvCase{"LowerAllProxyFirst", "http://a.example.com/", {{"all_proxy", kP1}, {"ALL_PROXY", kP2}},
                     "all_proxy=http://127.0.0.1:1"},
        ProxyEnvCase{"SchemeVariableBeforeAllProxy", "https://a.example.com/", {{"https_proxy", kP1}, {"all_proxy", kP2}},
                     "https_proxy=http://127.0.0.1:1"},
        // An empty value counts as unset, at every step.
        ProxyEnvCase{"EmptyHttpProxyFallsBack", "http://a.example.com/", {{"http_proxy", ""}, {"all_proxy", kP2}},
                     "all_proxy=http://127.0.0.1:2"},
        ProxyEnvCase{"EmptyLowerHttpsProxyFallsToUpper", "https://a.example.com/",
                     {{"https_proxy", ""}, {"HTTPS_PROXY", kP1}}, "HTTPS_PROXY=http://127.0.0.1:1"},
        ProxyEnvCase{"EmptyLowerAllProxy", "http://a.example.com/", {{"all_proxy", ""}, {"ALL_PROXY", kP2}},
                     "ALL_PROXY=http://127.0.0.1:2"},
        ProxyEnvCase{"EmptyLowerNoProxyFallsToUpper", "http://a.example.com/",
                     {{"http_proxy", kP1}, {"no_proxy", ""}, {"NO_PROXY", "example.com"}}, ""},
        // The lower-case list, when set, is the only one read.
        ProxyEnvCase{"LowerNoProxyHidesUpper", "http://a.example.com/",
                     {{"http_proxy", kP1}, {"no_proxy", "x.org"}, {"NO_PROXY", "example.com"}},
                     "http_proxy=http://127.0.0.1:1"},
        ProxyEnvCase{"NoProxyAppliesToAllProxy", "https://a.example.com/",
                     {{"ALL_PROXY", kP1}, {"NO_PROXY", "a.example.com"}}, ""},
        ProxyEnvCase{"NoProxyHostWithPortAndUser", "http://u:p@a.example.com:8080/x",
                     {{"http_proxy", kP1}, {"no_proxy", "example.com"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoProxyCase {
  const char* name;
  const char* list;
  const char* host;
  bool covered;
};

void PrintTo(const NoProxyCase& c, std::ostream* os) { *os << c.name; }

class NoProxyTest : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyTest, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(NoProxyCovers(c.list, c.host), c.covered) << "no_proxy=\"" << c.list << "\" host " << c.host;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NoProxyTest,
    ::testing::Values(
        NoProxyCase{"Star", "*", "a.example.com", true},
        // "*" means every host only as the whole list.
        NoProxyCase{"StarAmongOthers", "x.org,*", "a.example.com", false},
        NoProxyCase{"StarWithBlanks", " * ", "a.example.com", false},
        NoProxyCase{"WildcardPatternIsNoPattern", "*.example.com", "a.example.com", false},
        NoProxyCase{"SameName", "a.example.com", "a.example.com", true},
        NoProxyCase{"DomainCoversSubdomain", "example.com", "a.example.com", true},
        NoProxyCase{"LeadingDotCoversSubdomain", ".example.com", "a.example.com", true},
        NoProxyCase{"LeadingDotCoversTheDomainItself", ".example.com", "example.com", true},
        NoProxyCase{"OnlyOneLeadingDotDropped", "..example.com", "a.example.com", false},
        NoProxyCase{"SuffixMustStartAtALabel", "example.com", "aexample.com", false},
        NoProxyCase{"TopLevelLabel", "com", "a.example.com", true},
        NoProxyCase{"LongerEntryThanHost", "b.a.example.com", "a.example.com", false},
        NoProxyCase{"LetterCaseIgnored", "a.EXAMPLE.com", "A.Example.COM", true},
        NoProxyCase{"TrailingDotOnEntry", "a.example.com.", "a.example.com", true},
        NoProxyCase{"TrailingDotOnHost", "a.example.com", "a.example.com.", true},
        NoProxyCase{"LoneDot", ".", "a.example.com", false},
        NoProxyCase{"CommaSeparated", "x.org,example.com", "a.example.com", true},
        NoProxyCase{"BlankAfterComma", "x.org, example.com", "a.example.com", true},
        NoProxyCase{"BlankSeparated", "x.org example.com", "a.example.com", true},
        NoProxyCase{"TabSeparated", "x.org,\texample.com", "a.example.com", true},
        NoProxyCase{"SemicolonIsNoSeparator", "x.org;example.com", "a.example.com", false},
        NoProxyCase{"EntryWithPortNeverMatches", "a.example.com:80", "a.example.com", false},
        NoProxyCase{"OnlySeparators", " , ", "a.example.com", false},
        NoProxyCase{"Localhost", "LOCALHOST", "localhost", true},
        NoProxyCase{"IPv4Exact", "127.0.0.9", "127.0.0.9", true},
        NoProxyCase{"IPv4Other", "127.0.0.8", "127.0.0.9", false},
        // An address is not a name: no suffix matching on its parts.
        NoProxyCase{"IPv4NoSuffixMatch", "0.0.9", "127.0.0.9", false},
        NoProxyCase{"IPv4NoDottedSuffixMatch", ".0.0.9", "127.0.0.9", false},
        NoProxyCase{"IPv4NoPrefixMatch", "127.0.0", "127.0.0.9", false},
        NoProxyCase{"CidrSlash8", "127.0.0.0/8", "127.0.0.9", true},
        NoProxyCase{"CidrSlash24Outside", "127.0.1.0/24", "127.0.0.9", false},
        NoProxyCase{"CidrSlash31", "127.0.0.8/31", "127.0.0.9", true},
        NoProxyCase{"CidrSlash32", "127.0.0.9/32", "127.0.0.9", true},
        // A zero prefix is read as the whole address, not as "everything".
        NoProxyCase{"CidrSlash0IsNotEverything", "10.0.0.0/0", "127.0.0.9", false},
        NoProxyCase{"CidrSlash0IsTheAddress", "127.0.0.9/0", "127.0.0.9", true},
        NoProxyCase{"CidrTooWide", "127.0.0.9/33", "127.0.0.9", false},
        NoProxyCase{"NameDoesNotCoverAddress", "localhost", "127.0.0.1", false},
        NoProxyCase{"IPv6Text", "::1", "[::1]", true},
        NoProxyCase{"IPv6BracketedEntryNeverMatches", "[::1]", "[::1]", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyValue, PartsOfTheValue) {
  struct Case {
    const char* value;
    const char* scheme;
    const char* host;
    int port;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"http://proxy.example:3128", "http", "proxy.example", 3128, "", ""},
      // No scheme: an http proxy. No port: libcurl's 1080.
      {"proxy.example:3128", "http", "proxy.example", 3128, "", ""},
      {"http://proxy.example", "http", "proxy.example", 1080, "", ""},
      {"http://proxy.example/", "http", "proxy.example", 1080, "", ""},
      {"HTTP://proxy.example:8080", "http", "proxy.example", 8080, "", ""},
      {"socks5://proxy.example:1080", "socks5", "proxy.example", 1080, "", ""},
      {"http://u%41:p%3Aw@proxy.example:3128", "http", "proxy.example", 3128, "uA", "p:w"},
      {"http://user@proxy.example:3128", "http", "proxy.example", 3128, "user", ""},
      {"http://[::1]:3128", "http", "::1", 3128, "", ""},
      // Unusable ports are reported as 0.
      {"http://proxy.example:99999", "http", "proxy.example", 0, "", ""},
      {"http://proxy.example:x", "http", "proxy.example", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto p = ChooseProxy("http://a.example.com/", FakeEnv({{"http_proxy", c.value}}));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->scheme, c.scheme);
    EXPECT_EQ(p->host, c.host);
    EXPECT_EQ(p->port, c.port);
    EXPECT_EQ(p->user, c.user);
    EXPECT_EQ(p->password, c.password);
  }
}

}  // namespace
}  // namespace base::http
