// A connection of a gateway: a VPC or classic network attached to it.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"

namespace models {

struct Connection {
  static constexpr std::string_view kName = "Connection";

  std::string ID;
  std::string Name;
  std::string NetworkAccountID;
  std::string NetworkID;
  std::string NetworkType;  // "vpc" or "classic"
  std::string RequestStatus;
  std::string Status;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // network_type, when not empty, must be vpc or classic.
  base::ErrorPtr Validate() const;

  friend bool operator==(const Connection&, const Connection&) = default;
};

}  // namespace models
