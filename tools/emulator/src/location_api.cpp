// Locations: the list and one location in detail.
#include "paging.h"
#include "service_call.h"

namespace emulator {

HttpResponse ListLocations(const ServiceCall& call) {
  const auto params = ReadPageParams(call.query, call.state.settings.page_size);
  // A bad limit or start ends the call with 400 before the locations are read.
  if (const auto* item = std::get_if<ServiceErrorItem>(&params)) return call.Error(400, *item);
  const auto& page = std::get<PageParams>(params);
  const auto& all = call.state.store.locations();
  std::vector<uint64_t> seqs;
  // Position plus one serves as the sequence number SlicePage expects. With five locations and
  // limit 2, the first page covers indexes 0 and 1 and the next link names 3. These numbers hold
  // only while the order of the locations stays the same.
  for (size_t i = 0; i < all.size(); ++i) seqs.push_back(i + 1);
  const PageSlice slice = SlicePage(seqs, page);

  nlohmann::ordered_json body;
  body["first"] = PageLink(call.state.base_url, "/v1/locations", page.limit, std::nullopt, call.version);
  body["limit"] = page.limit;
  auto list = nlohmann::ordered_json::array();
  // The slice bounds index seqs, which runs parallel to all, so they fit both.
  for (size_t i = slice.begin; i < slice.end; ++i) list.push_back(LocationSummaryJson(all[i]));
  body["locations"] = std::move(list);
  if (slice.next_seq) body["next"] = PageLink(call.state.base_url, "/v1/locations", page.limit, slice.next_seq,
                                              call.version);
  body["total_count"] = all.size();
  return call.Json(200, body);
}

HttpResponse GetLocation(const ServiceCall& call, const std::string& name) {
  const Location* l = call.state.store.FindLocation(name);
  if (l == nullptr) {
    return call.Error(404, {"not_found", "Location " + name + " was not found.", "name", "parameter"});
  }
  return call.Json(200, LocationDetailJson(*l));
}

}  // namespace emulator
