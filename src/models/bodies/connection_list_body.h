// One page of the connections of a gateway.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/bodies/paging.h"
#include "models/connection.h"
#include "models/decoder.h"
#include "models/list.h"

namespace models::bodies {

// Holds no data: it is the type argument that makes the first link a type of its own, apart from
// the next link, though both come from the PageLink template. The name and path differ per tag, so
// each link carries its own.
struct GetOstrelGatewaysGatewayIDConnectionsOKBodyFirstTag {
  static constexpr std::string_view kName = "GetOstrelGatewaysGatewayIDConnectionsOKBodyFirst";
  static constexpr std::string_view kPath = "getOstrelGatewaysGatewayIdConnectionsOK.first";
};
struct GetOstrelGatewaysGatewayIDConnectionsOKBodyNextTag {
  static constexpr std::string_view kName = "GetOstrelGatewaysGatewayIDConnectionsOKBodyNext";
  static constexpr std::string_view kPath = "getOstrelGatewaysGatewayIdConnectionsOK.next";
};
using GetOstrelGatewaysGatewayIDConnectionsOKBodyFirst =
    PageLink<GetOstrelGatewaysGatewayIDConnectionsOKBodyFirstTag>;
using GetOstrelGatewaysGatewayIDConnectionsOKBodyNext =
    PageLink<GetOstrelGatewaysGatewayIDConnectionsOKBodyNextTag>;

// The page's links and total are optional while the limit is a plain number, so an unset limit
// cannot be told from a limit of 0.
struct GetOstrelGatewaysGatewayIDConnectionsOKBody {
  static constexpr std::string_view kName = "GetOstrelGatewaysGatewayIDConnectionsOKBody";

  List<Connection> Connections;  // always written, null when absent
  std::optional<GetOstrelGatewaysGatewayIDConnectionsOKBodyFirst> First;
  int64_t Limit = 0;
  std::optional<GetOstrelGatewaysGatewayIDConnectionsOKBodyNext> Next;
  // Unset and 0 are different values here: 0 is a total that was given, and the defaulted
  // comparison treats the two as unequal.
  std::optional<int64_t> TotalCount;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  base::ErrorPtr Validate() const;

  friend bool operator==(const GetOstrelGatewaysGatewayIDConnectionsOKBody&,
                         const GetOstrelGatewaysGatewayIDConnectionsOKBody&) = default;
};

}  // namespace models::bodies
