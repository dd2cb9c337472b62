// One location in detail, with the locations from which local connections
// can be made.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"
#include "models/list.h"

namespace models {

// A location from which local connections can be made.
struct LocationDetailLocalConnectionLocationsItems0 {
  static constexpr std::string_view kName = "LocationDetailLocalConnectionLocationsItems0";

  std::string DisplayName;
  std::string Name;
  std::string Type;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // No rules: always valid.
  base::ErrorPtr Validate() const { return nullptr; }

  friend bool operator==(const LocationDetailLocalConnectionLocationsItems0&,
                         const LocationDetailLocalConnectionLocationsItems0&) = default;
};

struct LocationDetail {
  static constexpr std::string_view kName = "LocationDetail";

  std::string BillingLocation;
  List<LocationDetailLocalConnectionLocationsItems0>
      LocalConnectionLocations;  // always written, null when absent
  std::string Name;
  std::string Type;  // "region"

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // type, when not empty, must be region.
  base::ErrorPtr Validate() const;

  friend bool operator==(const LocationDetail&, const LocationDetail&) = default;
};

}  // namespace models
