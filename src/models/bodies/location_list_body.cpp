/*
 * Encodes, decodes and checks one page of locations. Keys may arrive in any order, but
 * DecodeFields asks in the order Encode writes, so a lookup that starts after the last member
 * found usually hits at once.
 */
#include "models/bodies/location_list_body.h"

#include "models/encoder.h"

namespace models::bodies {

void GetLocationsOKBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Record(w, "first", First);
  encode::Int64(w, "limit", Limit);
  w.Key("locations");
  EncodeList(w, Locations);
  encode::Record(w, "next", Next);
  encode::OptionalInt64(w, "total_count", TotalCount);
  w.EndObject();
}

void GetLocationsOKBody::DecodeFields(ObjectReader& r) {
  r.Record("first", First)
      .Int64("limit", Limit)
      .Records("locations", Locations)
      .Record("next", Next)
      .OptionalInt64("total_count", TotalCount);
}

base::ErrorPtr GetLocationsOKBody::Validate() const {
  Failures f;
  if (First) f.Add(First->Validate());
  f.Add(ValidateLimit("getLocationsOK.limit", Limit));
  // The path makes the list required: absent or null fails with "getLocationsOK.locations in body
  // is required".
  f.Add(ValidateItems(Locations, "getLocationsOK.locations"));
  if (Next) f.Add(Next->Validate());
  f.Add(ValidateTotalCount("getLocationsOK.total_count", TotalCount));
  return f.Result();
}

}  // namespace models::bodies
