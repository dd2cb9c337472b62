// One page of the location list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/bodies/paging.h"
#include "models/decoder.h"
#include "models/list.h"
#include "models/locations.h"

namespace models::bodies {

// kName is the wanted type in decode errors, while kPath prefixes href in validation failures,
// here getLocationsOK.first.href.
struct GetLocationsOKBodyFirstTag {
  static constexpr std::string_view kName = "GetLocationsOKBodyFirst";
  static constexpr std::string_view kPath = "getLocationsOK.first";
};
struct GetLocationsOKBodyNextTag {
  static constexpr std::string_view kName = "GetLocationsOKBodyNext";
  static constexpr std::string_view kPath = "getLocationsOK.next";
};
using GetLocationsOKBodyFirst = PageLink<GetLocationsOKBodyFirstTag>;
using GetLocationsOKBodyNext = PageLink<GetLocationsOKBodyNextTag>;

struct GetLocationsOKBody {
  static constexpr std::string_view kName = "GetLocationsOKBody";

  std::optional<GetLocationsOKBodyFirst> First;
  int64_t Limit = 0;
  // The type is qualified because the member has the same name: a plain Locations would change its
  // meaning inside the struct, which C++ forbids.
  List<models::Locations> Locations;  // always written, null when absent
  // A link object whose href is null still counts as present, so Validate fails it; a next that is
  // itself absent or null passes.
  std::optional<GetLocationsOKBodyNext> Next;
  std::optional<int64_t> TotalCount;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  // A null document gives an empty page and no error; Validate then reports the missing list.
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  base::ErrorPtr Validate() const;

  friend bool operator==(const GetLocationsOKBody&, const GetLocationsOKBody&) = default;
};

}  // namespace models::bodies
