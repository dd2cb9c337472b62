/*
 * Carries out the two location reads over one API client core. A call gives CallOperation a path
 * template and a parameter record, which fills in the path and the query. The matching reader then
 * turns the response into a result or an error by its status code. Readers are created per call,
 * so calls share nothing here but client_.
 */
#include "client/locations/locations_client.h"

#include <utility>

namespace client::locations {
namespace {

const char kLocationsPath[] = "/locations";
// The placeholder must stay the same text as the one PopulatePath replaces, or the name never
// reaches the URL.
const char kLocationPath[] = "/locations/{name}";

}  // namespace

base::ErrorPtr GetLocationsParams::PopulateRequest(sdk::rest::Request& request) const {
  AddPagingQuery(request, Limit, Start, Version);
  return nullptr;
}

std::string GetLocationsNameParams::PopulatePath(const std::string& url) const {
  return ReplacePathParam(url, "{name}", Name);
}

base::ErrorPtr GetLocationsNameParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  return nullptr;
}

base::ErrorPtr GetLocationsReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return ReadResult(response, result_);
    case 404:
      // An HTML body with this status gives a NotJSONAnswerError instead, so not every 404 arrives
      // as this record.
      return ReadStatusError<GetLocationsNotFound>(response);
    case 500:
      return ReadStatusError<GetLocationsInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr GetLocationsNameReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return ReadResult(response, result_);
    case 404:
      return ReadStatusError<GetLocationsNameNotFound>(response);
    case 500:
      return ReadStatusError<GetLocationsNameInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

// The core takes the base URL as a callable; the lambda owns the string, so it stays valid after
// the constructor returns.
Client::Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http,
               std::string baseURL)
    : client_(context, std::move(http), [base = std::move(baseURL)] { return base; }) {}

base::Result<GetLocationsOK> Client::GetLocations(const GetLocationsParams& params) {
  return CallOperation<GetLocationsReader>(client_, &APIClient::Get, kLocationsPath, params);
}

base::Result<GetLocationsNameOK> Client::GetLocationsName(const GetLocationsNameParams& params) {
  return CallOperation<GetLocationsNameReader>(client_, &APIClient::Get, kLocationPath, params);
}

std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL) {
  return std::make_unique<Client>(context, std::move(httpClient), baseURL);
}

}  // namespace client::locations
