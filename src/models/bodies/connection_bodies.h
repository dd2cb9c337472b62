// Request bodies of the connection operations: create, rename, and the
// approve/reject action. Every key is omitted when its text is empty, so an
// all-empty body is sent as {}.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"

namespace models::bodies {

struct PostOstrelGatewaysGatewayIDConnectionsBody {
  static constexpr std::string_view kName = "PostOstrelGatewaysGatewayIDConnectionsBody";

  std::string Name;
  std::string NetworkID;    // for a VPC network its CRN; not set for classic
  std::string NetworkType;  // vpc or classic

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // No rules.
  base::ErrorPtr Validate() const { return nullptr; }

  friend bool operator==(const PostOstrelGatewaysGatewayIDConnectionsBody&,
                         const PostOstrelGatewaysGatewayIDConnectionsBody&) = default;
};

struct PatchOstrelGatewaysGatewayIDConnectionsIDBody {
  static constexpr std::string_view kName = "PatchOstrelGatewaysGatewayIDConnectionsIDBody";

  std::string Name;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // No rules.
  base::ErrorPtr Validate() const { return nullptr; }

  friend bool operator==(const PatchOstrelGatewaysGatewayIDConnectionsIDBody&,
                         const PatchOstrelGatewaysGatewayIDConnectionsIDBody&) = default;
};

struct PostOstrelGatewaysGatewayIDConnectionsIDActionsBody {
  static constexpr std::string_view kName = "PostOstrelGatewaysGatewayIDConnectionsIDActionsBody";

  std::string Action;  // "approve" or "reject"

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // body.action, when not empty, must be approve or reject.
  base::ErrorPtr Validate() const;

  friend bool operator==(const PostOstrelGatewaysGatewayIDConnectionsIDActionsBody&,
                         const PostOstrelGatewaysGatewayIDConnectionsIDActionsBody&) = default;
};

}  // namespace models::bodies
