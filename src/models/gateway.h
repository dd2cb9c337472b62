// A gateway and the reference to its resource group.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/date_time.h"
#include "models/decoder.h"

namespace models {

// Reference to the resource group of a gateway.
struct GatewayResourceGroup {
  static constexpr std::string_view kName = "GatewayResourceGroup";

  std::string Href;  // a URL
  std::string ID;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // resource_group.href, when not empty, must be an http(s) URL.
  base::ErrorPtr Validate() const;

  friend bool operator==(const GatewayResourceGroup&, const GatewayResourceGroup&) = default;
};

struct Gateway {
  static constexpr std::string_view kName = "Gateway";

  DateTime CreatedAt;  // always written; unset as 0001-01-01T00:00:00.000Z
  std::string Crn;
  bool Global = false;
  std::string ID;
  std::string Location;
  std::string Name;
  std::optional<GatewayResourceGroup> ResourceGroup;
  std::string Status;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // created_at (when set) must be a date-time; resource_group by its own rules.
  base::ErrorPtr Validate() const;

  friend bool operator==(const Gateway&, const Gateway&) = default;
};

}  // namespace models
