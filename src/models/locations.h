// One entry of the service's location list.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"

namespace models {

struct Locations {
  static constexpr std::string_view kName = "Locations";

  std::string BillingLocation;
  std::string Name;
  std::string Type;  // "region"

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // type, when not empty, must be region.
  base::ErrorPtr Validate() const;

  friend bool operator==(const Locations&, const Locations&) = default;
};

}  // namespace models
