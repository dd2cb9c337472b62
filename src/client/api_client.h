// The one place every call to the Ostrel Gateway service passes through: it
// makes the absolute URL, lets the operation's builder fill path, query and
// body, sets the stored bearer token and the standard headers, sends through
// the tracing transport, renews the token once on 401, translates
// certificate and connection failures into readable errors, and lets the
// operation's reader decode the response.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http/message.h"
#include "base/http/transport.h"
#include "sdk/common/rest/request.h"

namespace sdk::plugin {
class PluginContext;
}

namespace client {

// Fills the path placeholders of the absolute URL and adds query parameters
// and body to the request.
class RequestBuilder {
 public:
  virtual ~RequestBuilder() = default;
  virtual std::string PopulatePath(const std::string& url) const = 0;
  virtual base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const = 0;
};

// Decodes a response according to its status code and keeps the success
// record; returns the operation's error otherwise.
class ResponseReader {
 public:
  virtual ~ResponseReader() = default;
  virtual base::ErrorPtr Read(const base::http::Response& response) = 0;
};

// "Received invalid SSL certificate from <host>[ - <reason>]".
class InvalidSSLCert : public base::Error {
 public:
  InvalidSSLCert(std::string url, std::string reason) : URL(std::move(url)), Reason(std::move(reason)) {}
  std::string Message() const override;
  std::string URL;
  std::string Reason;
};

// "Error response from server. Status code: %d; description: %s."
class ServerError : public base::Error {
 public:
  ServerError(int status_code, std::string message) : StatusCode(status_code), Message_(std::move(message)) {}
  std::string Message() const override;
  int StatusCode;
  std::string Message_;
};

using URLGetter = std::function<std::string()>;
using BeforeHandler = std::function<base::ErrorPtr(sdk::rest::Request&)>;

class APIClient {
 public:
  // http may be null: then one transport is made for this client at the
  // first send and used for all of its sends (pages and the retry share a
  // connection).
  APIClient(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http,
            URLGetter base_url);

  base::Result<base::http::Response> Get(const std::string& path, const RequestBuilder& builder,
                                         ResponseReader* reader);
  base::Result<base::http::Response> Post(const std::string& path, const RequestBuilder& builder,
                                          ResponseReader* reader);
  base::Result<base::http::Response> Put(const std::string& path, const RequestBuilder& builder,
                                         ResponseReader* reader);
  base::Result<base::http::Response> Patch(const std::string& path, const RequestBuilder& builder,
                                           ResponseReader* reader);
  base::Result<base::http::Response> Delete(const std::string& path, const RequestBuilder& builder,
                                            ResponseReader* reader);

  base::Result<base::http::Response> SendRequest(sdk::rest::Request& request, ResponseReader* reader);
  std::string FullURL(const std::string& path) const;

  // Builds the request with the default and standard headers and sends it
  // once, with no token handling and no error translation.
  base::Result<base::http::Response> Do(const sdk::rest::Request& request);

  sdk::rest::HeaderMap DefaultHeader;
  BeforeHandler Before;

 private:
  // The given client, else the one made for this client at the first send.
  base::http::RoundTripper& transport();
  // Do, with the transport's error translated for the request's host.
  base::Result<base::http::Response> send(const sdk::rest::Request& request);

  sdk::plugin::PluginContext& context_;
  std::shared_ptr<base::http::RoundTripper> http_;
  URLGetter base_url_;
  std::shared_ptr<base::http::RoundTripper> own_http_;
};

// The scheme a URL begins with, as written: "HTTP" of "HTTP://h", "file" of
// "file:/x". Empty when it begins with a host ("h/v1"), a host and a port
// ("localhost:8080/v1", "127.0.0.1:1") or anything else.
std::string_view SchemeOf(std::string_view url);

// Nothing when the URL's scheme is http or https (lower case, as FullURL
// writes it); otherwise the error that refuses the request before anything
// is resolved or sent.
base::ErrorPtr CheckScheme(std::string_view url);

// "", "/", "ostrel_gateways/" -> "/ostrel_gateways": a leading slash, then
// lexical normalisation; placeholders such as {id} pass through.
std::string cleanPath(const std::string& path);

// Inserts value percent-escaped as one path segment in place of every
// occurrence of placeholder ("{id}") in url.
std::string ReplacePathParam(const std::string& url, const std::string& placeholder, const std::string& value);

}  // namespace client
