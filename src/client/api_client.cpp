#include "client/api_client.h"

#include <string_view>
#include <vector>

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

std::vector<std::string_view> Segments(std::string_view url) {
  std::vector<std::string_view> out;
  for (size_t slash; (slash = url.find('/')) != std::string_view::npos; url.remove_prefix(slash + 1)) {
    out.push_back(url.substr(0, slash));
  }
  out.push_back(url);
  return out;
}

// An identifier is one path segment, escaped; but "", "." and ".." stay what
// they are and would name another resource: the collection, or, once a
// server or proxy resolves the dot segment, the parent (a connection ".."
// of a gateway is the gateway). Such a request is not sent.
base::ErrorPtr CheckIdentifiers(const std::string& pattern, const std::string& url) {
  const auto wanted = Segments(pattern);
  const auto filled = Segments(url);
  if (wanted.size() != filled.size()) return nullptr;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const bool placeholder = wanted[i].size() > 2 && wanted[i].front() == '{' && wanted[i].back() == '}';
    if (placeholder && (filled[i].empty() || filled[i] == "." || filled[i] == "..")) {
      return base::MakeError("\"" + std::string(filled[i]) + "\" is not a valid identifier.");
    }
  }
  return nullptr;
}

base::Result<base::http::Response> Call(APIClient& api, const char* method, const std::string& path,
                                        const RequestBuilder& builder, ResponseReader* reader) {
  const std::string pattern = api.FullURL(path);
  if (base::ErrorPtr err = CheckScheme(pattern)) return err;
  const std::string url = builder.PopulatePath(pattern);
  if (base::ErrorPtr err = CheckIdentifiers(pattern, url)) return err;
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
