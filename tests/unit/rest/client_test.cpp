/*
 * Drives the REST client over a fake transport and checks how it sorts a response into success or
 * error. Each test queues an answer, sends a request through Do and looks at the result, the
 * decoded destination or the request the transport recorded. Do takes one destination for success
 * and one for error statuses, and either may be null. An error status whose body decodes is a
 * normal result, so callers with an error destination have to look at the status code.
 */
#include "sdk/common/rest/client.h"

#include <gtest/gtest.h>

#include "unit/rest/fake_transport.h"

namespace {

using sdk::rest::Client;
using sdk::rest::Request;

struct Decoded {
  std::string name;
  bool called = false;
};

// The returned destination holds a reference to d, so d must outlive it; the tests declare it
// first for that reason. The checks run from left to right, so the name is read only from an
// object that has one as text. An error returned from here makes the decoding fail.
sdk::rest::Destination Into(Decoded& d) {
  return sdk::rest::JSONInto([&d](const base::json::Value& v) -> base::ErrorPtr {
    d.called = true;
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string()) return base::MakeError("no name");
    d.name = v["name"].get<std::string>();
    return nullptr;
  });
}

class RestClientTest : public ::testing::Test {
 protected:
  // Declared before the client, which is built from it. Both share the object, so a test can queue
  // answers and read recorded requests while the client uses it.
  std::shared_ptr<ox_test::FakeTransport> http = std::make_shared<ox_test::FakeTransport>();
  Client client{http};
  Request request{"GET", "https://h/x"};
};

TEST_F(RestClientTest, ErrorStatusWithAndWithoutAnErrorDestination) {
  // The last queued answer repeats, so this one serves both calls below.
  http->Answer(404, R"({"name":"not here"})");
  Decoded err;
  const auto dest = Into(err);
  // The body fits the error destination, so the call succeeds in spite of the 404.
  auto res = client.Do(request, nullptr, &dest);
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  EXPECT_EQ(res->status_code, 404);
  EXPECT_EQ(err.name, "not here");

  // Without an error destination the same answer turns into an ErrorResponse with the status and
  // the raw body.
  res = client.Do(request, nullptr, nullptr);
  ASSERT_FALSE(res.ok());
  const auto* e = base::As<sdk::rest::ErrorResponse>(res.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->StatusCode, 404);
  EXPECT_EQ(e->Message(), R"(Error response from server. Status code: 404; message: {"name":"not here"})");
}

TEST_F(RestClientTest, ErrorBodyThatDoesNotDecodeIsAnErrorResponse) {
  for (const char* body : {"", "<html>busy</html>", R"({"other":1})"}) {
    SCOPED_TRACE(body);
    // The queue keeps its last answer, so without clearing it the next body would wait behind the
    // previous one.
    http->answers.clear();
    http->Answer(503, body);
    Decoded err;
    const auto dest = Into(err);
    auto res = client.Do(request, nullptr, &dest);
    ASSERT_FALSE(res.ok());
    ASSERT_TRUE(base::Is<sdk::rest::ErrorResponse>(res.error()));
    // The body is kept as it came, even when empty, so the caller can still show what the server
    // said.
    EXPECT_EQ(base::As<sdk::rest::ErrorResponse>(res.error())->Message_, body);
  }
}

TEST_F(RestClientTest, SuccessBodies) {
  struct Case {
    const char* body;
    const char* want_error;  // nullptr: success
    const char* want_name;
  };
  // Blank text counts as empty, a lone brace gives the parser's error, and valid JSON of the wrong
  // shape gives the error of the destination itself.
  const Case cases[] = {
      {R"({"name":"gw"})", nullptr, "gw"},
      {"", "empty response body", ""},
      {" \n", "empty response body", ""},
      {"{", "unexpected end of input", ""},
      {R"({"x":1})", "no name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    http->answers.clear();
    http->Answer(200, c.body);
    Decoded out;
    const auto dest = Into(out);
    auto res = client.Do(request, &dest, nullptr);
    if (c.want_error == nullptr) {
      ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
      EXPECT_EQ(out.name, c.want_name);
    } else {
      ASSERT_FALSE(res.ok());
      EXPECT_NE(res.error()->Message().find(c.want_error), std::string::npos) << res.error()->Message();
    }
  }
  http->answers.clear();
  http->Answer(200, "");
  auto res = client.Do(request, nullptr, nullptr);
  EXPECT_TRUE(res.ok()) << "no destination: the body is not looked at";

  std::string copied;
  // This destination gets the raw body, so text that is not JSON is fine. The view is copied into
  // a string of the test's own and not kept.
  const auto writer = sdk::rest::WriterInto([&copied](std::string_view b) -> base::ErrorPtr {
    copied = b;
    return nullptr;
  });
  http->answers.clear();
  http->Answer(201, "not json");
  res = client.Do(request, &writer, nullptr);
  EXPECT_TRUE(res.ok());
  EXPECT_EQ(copied, "not json");
}

TEST_F(RestClientTest, DefaultHeadersOnlyWhereTheRequestHasNone) {
  http->Answer(200);
  client.DefaultHeader = {{"X-Default", {"1", "2"}}, {"Accept", {"text/plain"}}};
  // Names match without regard to case. One value set by the request replaces the whole default,
  // so neither 1 nor 2 is sent beside it.
  request.Set("accept", "application/xml").Set("x-default", "mine");
  ASSERT_TRUE(client.Do(request, nullptr, nullptr).ok());
  // Refers into the transport's vector, which the next request may reallocate; the later checks
  // therefore fetch the last element anew.
  const auto& sent = http->requests.back();
  EXPECT_EQ(ox_test::HeaderValues(sent, "Accept"), std::vector<std::string>{"application/xml"});
  EXPECT_EQ(ox_test::HeaderValues(sent, "X-Default"), std::vector<std::string>{"mine"});
  EXPECT_EQ(ox_test::HeaderValues(sent, "Content-Type"), std::vector<std::string>{"application/json"});

  Request bare("GET", "https://h/x");
  ASSERT_TRUE(client.Do(bare, nullptr, nullptr).ok());
  EXPECT_EQ(ox_test::HeaderValues(http->requests.back(), "X-Default"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ox_test::HeaderValues(http->requests.back(), "Accept"), std::vector<std::string>{"text/plain"});
}

TEST_F(RestClientTest, TransportAndBuildFailuresPassThrough) {
  const auto failure = base::MakeError("connection refused");
  http->Fail(failure);
  auto res = client.Do(request, nullptr, nullptr);
  ASSERT_FALSE(res.ok());
  // Compares with the error that was queued, so the client must pass it on without wrapping it.
  EXPECT_EQ(res.error(), failure);

  // The space makes the method invalid. The count stays at 1, which is the earlier request: the
  // transport records it even though it answers with a failure.
  Request bad("GE T", "https://h/x");
  res = client.Do(bad, nullptr, nullptr);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(http->requests.size(), 1u) << "a request that does not build is not sent";
}

}  // namespace
