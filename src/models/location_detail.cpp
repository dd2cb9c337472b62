/*
 * Converts a location and its local connection locations to and from JSON. The list goes through
 * EncodeList, which calls Encode on each present item. Validate looks at the location's own type
 * and does not descend into the list.
 */
#include "models/location_detail.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models {

void LocationDetailLocalConnectionLocationsItems0::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "display_name", DisplayName);
  encode::Text(w, "name", Name);
  encode::Text(w, "type", Type);
  w.EndObject();
}

void LocationDetailLocalConnectionLocationsItems0::DecodeFields(ObjectReader& r) {
  r.Text("display_name", DisplayName).Text("name", Name).Text("type", Type);
}

void LocationDetail::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "billing_location", BillingLocation);
  // The key goes out unconditionally because EncodeList writes a value in either case: an empty
  // list gives [], an absent one null.
  w.Key("local_connection_locations");
  EncodeList(w, LocalConnectionLocations);
  encode::Text(w, "name", Name);
  encode::Text(w, "type", Type);
  w.EndObject();
}

void LocationDetail::DecodeFields(ObjectReader& r) {
  r.Text("billing_location", BillingLocation)
      .Records("local_connection_locations", LocalConnectionLocations)
      .Text("name", Name)
      .Text("type", Type);
}

base::ErrorPtr LocationDetail::Validate() const {
  Failures f;
  if (!Type.empty()) f.Add(validate::Enum("type", kInBody, Type, {"region"}));
  return f.Result();
}

}  // namespace models
