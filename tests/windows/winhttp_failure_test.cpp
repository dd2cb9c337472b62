// WinHTTP's failures as the transport's error kinds, with libcurl's words for
// the texts the user sees through client/network_errors.cpp: the certificate
// kinds from the secure-failure flags (or from a specific error code), dial
// failures naming the proxy when there is one, and the connection closed
// before or after the answer began.
#include "base/http/winhttp_failure.h"

#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <string>

#include "base/http/errors.h"
#include "http/error_kind.h"

namespace base::http {
namespace {

using httptest::KindOf;

// A failure on an open connection, from which each test changes only the fields it is about. The
// unusual port and the 12 ms are there to be found again in the expected texts.
WinHttpFailure Base(unsigned long error) {
  WinHttpFailure f;
  f.method = "GET";
  f.url = "https://api.example.com:8443/v1/x";
  f.error = error;
  f.host = "api.example.com";
  f.port = 8443;
  f.connected = true;
  f.elapsed_ms = 12;
  return f;
}

TEST(WinHttpFailure, Kinds) {
  struct Case {
    const char* name;
    unsigned long error;
    unsigned long flags;
    bool connected;
    bool answer_started;
    const char* kind;
  };
  // The same code can give different kinds. ERROR_WINHTTP_CONNECTION_ERROR is a dial failure while
  // not connected, closed once connected, and other when the answer had begun; a time-out is dial
  // or timeout by the same test of the connection. Certificate flags rank untrusted chain, then
  // wrong name, then the rest, and they also decide for the general channel error code.
  const Case cases[] = {
      {"untrusted chain", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, true, false,
       "unknown authority"},
      // An untrusted chain wins over a wrong name or date, as with OpenSSL.
      {"untrusted and wrong name", ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, true, false,
       "unknown authority"},
      {"wrong name", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, true, false,
       "host name mismatch"},
      {"wrong name and expired", ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID | WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, true, false,
       "host name mismatch"},
      {"expired", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, true, false,
       "other certificate failure"},
      {"revoked", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, true, false,
       "other certificate failure"},
      {"wrong usage", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, true, false,
       "other certificate failure"},
      // Without the notification, the specific codes say the same.
      {"code: untrusted", ERROR_WINHTTP_SECURE_INVALID_CA, 0, true, false, "unknown authority"},
      {"code: wrong name", ERROR_WINHTTP_SECURE_CERT_CN_INVALID, 0, true, false, "host name mismatch"},
      {"code: expired", ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, 0, true, false, "other certificate failure"},
      {"code: invalid", ERROR_WINHTTP_SECURE_INVALID_CERT, 0, true, false, "other certificate failure"},
      // A TLS failure that names no certificate problem is not a certificate error.
      {"channel error flag", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, true,
       false, "other"},
      {"channel error code", ERROR_WINHTTP_SECURE_CHANNEL_ERROR, 0, true, false, "other"},
      // ... unless the flags (from the notification or the probe) name one.
      {"channel error, untrusted", ERROR_WINHTTP_SECURE_CHANNEL_ERROR, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, true,
       false, "unknown authority"},
      {"channel error, wrong name", ERROR_WINHTTP_SECURE_CHANNEL_ERROR, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       true, false, "host name mismatch"},
      {"name not resolved", ERROR_WINHTTP_NAME_NOT_RESOLVED, 0, false, false, "dial"},
      {"refused", ERROR_WINHTTP_CANNOT_CONNECT, 0, false, false, "dial"},
      {"connect time-out", ERROR_WINHTTP_TIMEOUT, 0, false, false, "dial"},
      {"time-out once connected", ERROR_WINHTTP_TIMEOUT, 0, true, false, "timeout"},
      {"reset before the answer", ERROR_WINHTTP_CONNECTION_ERROR, 0, true, false, "closed"},
      {"empty reply", ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 0, true, false, "closed"},
      {"answer broke off", ERROR_WINHTTP_CONNECTION_ERROR, 0, true, true, "other"},
      {"reset while connecting", ERROR_WINHTTP_CONNECTION_ERROR, 0, false, false, "dial"},
      {"cancelled", ERROR_WINHTTP_OPERATION_CANCELLED, 0, true, false, "aborted"},
      {"anything else", ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, 0, true, true, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Base says connected, so both connection fields are overwritten from the row; leaving one out
    // would turn the dial rows into something else.
    WinHttpFailure f = Base(c.error);
    f.secure_flags = c.flags;
    f.connected = c.connected;
    f.answer_started = c.answer_started;
    const ErrorPtr err = ClassifyWinHttpFailure(f);
    // KindOf reduces the error to a word for its kind, so one table can cover all the error types.
    EXPECT_EQ(KindOf(err), c.kind) << MessageOf(err);
    // Whatever the kind, certificate failures included, the error must also be reachable as a
    // TransportError, since that is where method, address and code are read from.
    const auto* transport = As<TransportError>(err);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->method(), "GET");
    EXPECT_EQ(transport->url(), f.url);
    // Several codes fall into one kind, such as the four that give other certificate failure, so
    // the original WinHTTP code has to survive in the error.
    EXPECT_EQ(transport->code(), static_cast<int>(c.error));
  }
}

TEST(WinHttpFailure, AClosedConnectionSaysWhetherTheRequestHadGoneOut) {
  struct Case {
    const char* name;
    unsigned long error;
    bool connected;  // WinHTTP reports no connecting for a pooled connection
    bool request_sent;
    const char* kind;
    bool sent;
  };
  // Either connected or request_sent is proof of a connection. Only the last row has neither, and
  // the same code that gives closed above it gives dial there. The sent column follows
  // request_sent, not connected: the first row was connected but had sent nothing.
  const Case cases[] = {
      {"reset before sending", ERROR_WINHTTP_CONNECTION_ERROR, true, false, "closed", false},
      {"reset after sending", ERROR_WINHTTP_CONNECTION_ERROR, true, true, "closed", true},
      {"empty reply on a pooled connection", ERROR_WINHTTP_INVALID_SERVER_RESPONSE, false, true, "closed", true},
      {"reset on a pooled connection after sending", ERROR_WINHTTP_CONNECTION_ERROR, false, true, "closed", true},
      {"nothing connected, nothing sent", ERROR_WINHTTP_CONNECTION_ERROR, false, false, "dial", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinHttpFailure f = Base(c.error);
    // Differs from the GET in Base, so the method check below shows that the value is taken from
    // the failure.
    f.method = "POST";
    f.connected = c.connected;
    f.request_sent = c.request_sent;
    const ErrorPtr err = ClassifyWinHttpFailure(f);
    EXPECT_EQ(KindOf(err), c.kind) << MessageOf(err);
    // The dial row yields another type and skips this block; for the other rows the kind check
    // above already requires a closed connection.
    if (const auto* closed = As<ConnectionClosedError>(err)) {
      EXPECT_EQ(closed->request_sent(), c.sent);
      // A reset and an empty reply share this one text, though their WinHTTP codes differ.
      EXPECT_EQ(closed->detail(), "Empty reply from server");
      EXPECT_EQ(closed->method(), "POST");
    }
  }
}

// A request that went out had a connection, whether or not WinHTTP reported
// connecting (it does not for a pooled one): running out of time then is
// no dial failure.
TEST(WinHttpFailure, ATimeOutAfterTheRequestWentOutOnAPooledConnectionIsATimeOut) {
  WinHttpFailure f = Base(ERROR_WINHTTP_TIMEOUT);
  // Overrides Base, leaving request_sent as the only sign of a connection. Judged by connected
  // alone, this would be a dial failure, like the connect time-out in the Kinds table.
  f.connected = false;
  f.request_sent = true;
  const ErrorPtr err = ClassifyWinHttpFailure(f);
  EXPECT_EQ(KindOf(err), "timeout") << MessageOf(err);
  // The text for a running transfer, not the shorter one for connecting; its 12 is elapsed_ms from
  // Base.
  EXPECT_EQ(As<TransportError>(err)->detail(), "Operation timed out after 12 milliseconds with 0 bytes received");
}

TEST(WinHttpFailure, TextsInLibcurlsWords) {
  struct Case {
    const char* name;
    unsigned long error;
    bool via_proxy;
    bool connected;
    const char* detail;
  };
  // The two time-outs differ only in connected, and that alone selects the wording. The proxy flag
  // changes the word host to proxy, while the name printed still comes from the host field, which
  // therefore has to hold whatever name was being looked up.
  const Case cases[] = {
      {"refused", ERROR_WINHTTP_CANNOT_CONNECT, false, false,
       "Failed to connect to api.example.com port 8443 after 12 ms: Couldn't connect to server"},
      {"host not found", ERROR_WINHTTP_NAME_NOT_RESOLVED, false, false, "Could not resolve host: api.example.com"},
      {"proxy not found", ERROR_WINHTTP_NAME_NOT_RESOLVED, true, false, "Could not resolve proxy: api.example.com"},
      {"connect time-out", ERROR_WINHTTP_TIMEOUT, false, false, "Connection timed out after 12 milliseconds"},
      {"overall time-out", ERROR_WINHTTP_TIMEOUT, false, true,
       "Operation timed out after 12 milliseconds with 0 bytes received"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinHttpFailure f = Base(c.error);
    // Only these two fields vary; host, port and elapsed time come from Base, which is why each
    // text shows api.example.com, 8443 or 12.
    f.via_proxy = c.via_proxy;
    f.connected = c.connected;
    const ErrorPtr err = ClassifyWinHttpFailure(f);
    // Stops the test when the type is wrong, as the next line dereferences the same conversion.
    ASSERT_NE(As<TransportError>(err), nullptr);
    EXPECT_EQ(As<TransportError>(err)->detail(), c.detail);
  }
}

}  // namespace
}  // namespace base::http
