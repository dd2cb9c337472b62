// Request bodies of the gateway operations: create and update.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"

namespace models::bodies {

// The resource group a new gateway goes into.
struct PostOstrelGatewaysParamsBodyResourceGroup {
  static constexpr std::string_view kName = "PostOstrelGatewaysParamsBodyResourceGroup";

  std::string ID;  // omitted when empty

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // body.resource_group.id, when not empty, must be a UUID.
  base::ErrorPtr Validate() const;

  friend bool operator==(const PostOstrelGatewaysParamsBodyResourceGroup&,
                         const PostOstrelGatewaysParamsBodyResourceGroup&) = default;
};

struct PostOstrelGatewaysBody {
  static constexpr std::string_view kName = "PostOstrelGatewaysBody";

  std::optional<bool> Global;  // written when given, also as false
  std::string Location;
  std::string Name;
  std::optional<PostOstrelGatewaysParamsBodyResourceGroup> ResourceGroup;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // resource_group by its own rules.
  base::ErrorPtr Validate() const;

  friend bool operator==(const PostOstrelGatewaysBody&, const PostOstrelGatewaysBody&) = default;
};

struct PatchOstrelGatewaysIDBody {
  static constexpr std::string_view kName = "PatchOstrelGatewaysIDBody";

  std::optional<bool> Global;  // written when given, also as false
  std::string Name;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // No rules.
  base::ErrorPtr Validate() const { return nullptr; }

  friend bool operator==(const PatchOstrelGatewaysIDBody&, const PatchOstrelGatewaysIDBody&) = default;
};

}  // namespace models::bodies
