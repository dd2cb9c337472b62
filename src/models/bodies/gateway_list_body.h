// One page of the gateway list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/bodies/paging.h"
#include "models/decoder.h"
#include "models/gateway.h"
#include "models/list.h"

namespace models::bodies {

// Separate tags make the first and next links distinct types with their own failure texts: a first
// link without href fails at getOstrelGatewaysOK.first.href.
struct GetOstrelGatewaysOKBodyFirstTag {
  static constexpr std::string_view kName = "GetOstrelGatewaysOKBodyFirst";
  static constexpr std::string_view kPath = "getOstrelGatewaysOK.first";
};
struct GetOstrelGatewaysOKBodyNextTag {
  static constexpr std::string_view kName = "GetOstrelGatewaysOKBodyNext";
  static constexpr std::string_view kPath = "getOstrelGatewaysOK.next";
};
using GetOstrelGatewaysOKBodyFirst = PageLink<GetOstrelGatewaysOKBodyFirstTag>;
using GetOstrelGatewaysOKBodyNext = PageLink<GetOstrelGatewaysOKBodyNextTag>;

struct GetOstrelGatewaysOKBody {
  static constexpr std::string_view kName = "GetOstrelGatewaysOKBody";

  std::optional<GetOstrelGatewaysOKBodyFirst> First;
  // Absent or null input leaves 0, which Validate lets pass, so a missing limit and a written 0
  // look the same after decoding.
  int64_t Limit = 0;
  std::optional<GetOstrelGatewaysOKBodyNext> Next;
  // Optional so that a count of 0 stays distinct from no count, also in operator==.
  std::optional<int64_t> TotalCount;
  List<Gateway> OstrelGateways;  // always written, null when absent

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  // A page with limit 101 decodes without error; call Validate afterwards to have it refused.
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  base::ErrorPtr Validate() const;

  friend bool operator==(const GetOstrelGatewaysOKBody&, const GetOstrelGatewaysOKBody&) = default;
};

}  // namespace models::bodies
