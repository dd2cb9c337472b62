// The location operations of the service: the list of locations where
// gateways can be created, and one location with the locations from which
// local connections can be made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/http/message.h"
#include "base/http/transport.h"
#include "client/api_client.h"
#include "client/operation.h"
#include "models/bodies/location_list_body.h"
#include "models/location_detail.h"

namespace sdk::plugin {
class PluginContext;
}

namespace client::locations {

using models::bodies::GetLocationsOKBody;

// GET /locations
struct GetLocationsParams : RequestBuilder {
  std::optional<int32_t> Limit;
  std::optional<std::string> Start;  // paging token
  std::string Version;

  std::string PopulatePath(const std::string& url) const override { return url; }
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// GET /locations/{name}
struct GetLocationsNameParams : RequestBuilder {
  std::string Name;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

struct GetLocationsOK {
  GetLocationsOKBody Payload;
};
struct GetLocationsNameOK {
  models::LocationDetail Payload;
};

class GetLocationsNotFound : public StatusErrorOf<404> {};
class GetLocationsInternalServerError : public StatusErrorOf<500> {};
class GetLocationsNameNotFound : public StatusErrorOf<404> {};
class GetLocationsNameInternalServerError : public StatusErrorOf<500> {};

class GetLocationsReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  GetLocationsOK& Result() { return result_; }

 private:
  GetLocationsOK result_;
};

class GetLocationsNameReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  GetLocationsNameOK& Result() { return result_; }

 private:
  GetLocationsNameOK result_;
};

// What the location commands hold.
class LocationsClient {
 public:
  virtual ~LocationsClient() = default;
  virtual base::Result<GetLocationsOK> GetLocations(const GetLocationsParams& params) = 0;
  virtual base::Result<GetLocationsNameOK> GetLocationsName(const GetLocationsNameParams& params) = 0;
};

class Client : public LocationsClient {
 public:
  Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http, std::string baseURL);

  base::Result<GetLocationsOK> GetLocations(const GetLocationsParams& params) override;
  base::Result<GetLocationsNameOK> GetLocationsName(const GetLocationsNameParams& params) override;

 private:
  APIClient client_;
};

// The client over a new API client core with the given HTTP client (may be
// null) and base URL.
std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL);

}  // namespace client::locations
