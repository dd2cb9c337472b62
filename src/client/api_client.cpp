#include "client/api_client.h"

#include "base/format.h"
#include "base/url.h"
#include "client/network_errors.h"
#include "client/request_setup.h"
#include "client/transport_settings.h"
#include "sdk/authentication/errors.h"
#include "sdk/plugin/plugin_context.h"

namespace client {
namespace {

// host[:port] of a URL, for the certificate and connection errors.
std::string HostOf(const std::string& url) {
  auto parsed = base::url::Parse(url);
  return parsed.ok() ? parsed->host : std::string();
}

}  // namespace

APIClient::APIClient(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http,
                     URLGetter base_url)
    : context_(context), http_(std::move(http)), base_url_(std::move(base_url)) {}

namespace {

base::Result<base::http::Response> Call(APIClient& api, const char* method, const std::string& path,
                                        const RequestBuilder& builder, ResponseReader* reader) {
  const std::string url = builder.PopulatePath(api.FullURL(path));
  sdk::rest::Request request(method, url);
  if (base::ErrorPtr err = builder.PopulateRequest(request)) return err;
  return api.SendRequest(request, reader);
}

}  // namespace

base::Result<base::http::Response> APIClient::Get(const std::string& path, const RequestBuilder& builder,
                                                  ResponseReader* reader) {
  return Call(*this, "GET", path, builder, reader);
}

base::Result<base::http::Response> APIClient::Post(const std::string& path, const RequestBuilder& builder,
                                                   ResponseReader* reader) {
  return Call(*this, "POST", path, builder, reader);
}

base::Result<base::http::Response> APIClient::Put(const std::string& path, const RequestBuilder& builder,
                                                  ResponseReader* reader) {
  return Call(*this, "PUT", path, builder, reader);
}

base::Result<base::http::Response> APIClient::Patch(const std::string& path, const RequestBuilder& builder,
                                                    ResponseReader* reader) {
  return Call(*this, "PATCH", path, builder, reader);
}

base::Result<base::http::Response> APIClient::Delete(const std::string& path, const RequestBuilder& builder,
                                                     ResponseReader* reader) {
  return Call(*this, "DELETE", path, builder, reader);
}

base::http::RoundTripper& APIClient::transport() {
  if (http_) return *http_;
  // One transport for the life of this client: the pages of a listing and
  // the retry after a renewal reuse its connection.
  if (!own_http_) own_http_ = newHTTPClient(context_);
  return *own_http_;
}

base::Result<base::http::Response> APIClient::Do(const sdk::rest::Request& request) {
  auto http_request = makeRequest(request, DefaultHeader, context_.Locale());
  if (!http_request.ok()) return http_request.error();
  return transport().RoundTrip(*http_request);
}

base::Result<base::http::Response> APIClient::send(const sdk::rest::Request& request) {
  auto response = Do(request);
  if (response.ok()) return response;
  // A failure to build never reached the transport: return it as it is.
  if (!base::Is<base::http::TransportError>(response.error())) return response.error();
  return WrapNetworkErrors(HostOf(request.raw_url()), response.error());
}

base::Result<base::http::Response> APIClient::SendRequest(sdk::rest::Request& request, ResponseReader* reader) {
  if (base::ErrorPtr err = setToken(context_.IAMToken(), context_.CLIName(), request)) return err;
  if (Before) {
    if (base::ErrorPtr err = Before(request)) return err;
  }
  auto response = send(request);
  if (!response.ok()) return response;

  if (response->status_code == 401) {
    auto token = context_.RefreshIAMToken();
    if (!token.ok()) {
      if (base::Is<sdk::authentication::InvalidTokenError>(token.error())) return LoginExpiredError(context_.CLIName());
      return base::MakeError(
          base::Sprintf("\nAuthentication failed. Unable to refresh auth token: %s. Try again later.\n",
                        base::MessageOf(token.error())));
    }
    if (base::ErrorPtr err = setToken(*token, context_.CLIName(), request)) return err;
    // One retry, no second renewal: whatever comes back goes to the reader.
    response = send(request);
    if (!response.ok()) return response;
  }

  if (reader) {
    if (base::ErrorPtr err = reader->Read(*response)) return err;
  }
  return response;
}

}  // namespace client
