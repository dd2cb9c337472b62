/*
 * Converts a location entry to and from JSON, leaving out empty texts, and checks its type.
 */
#include "models/locations.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models {

void Locations::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "billing_location", BillingLocation);
  encode::Text(w, "name", Name);
  encode::Text(w, "type", Type);
  w.EndObject();
}

void Locations::DecodeFields(ObjectReader& r) {
  r.Text("billing_location", BillingLocation).Text("name", Name).Text("type", Type);
}

base::ErrorPtr Locations::Validate() const {
  Failures f;
  // An empty type passes unchecked; other text must equal region exactly, including case.
  if (!Type.empty()) f.Add(validate::Enum("type", kInBody, Type, {"region"}));
  return f.Result();
}

}  // namespace models
