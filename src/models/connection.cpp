/*
 * Moves a connection between its fields and JSON and checks it on request. Decoding accepts any
 * string as network_type; Validate alone enforces the choice of values, so an unfamiliar type
 * still decodes.
 */
#include "models/connection.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models {

void Connection::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "id", ID);
  encode::Text(w, "name", Name);
  encode::Text(w, "network_account_id", NetworkAccountID);
  encode::Text(w, "network_id", NetworkID);
  encode::Text(w, "network_type", NetworkType);
  encode::Text(w, "request_status", RequestStatus);
  encode::Text(w, "status", Status);
  w.EndObject();
}

void Connection::DecodeFields(ObjectReader& r) {
  r.Text("id", ID)
      .Text("name", Name)
      .Text("network_account_id", NetworkAccountID)
      .Text("network_id", NetworkID)
      .Text("network_type", NetworkType)
      .Text("request_status", RequestStatus)
      .Text("status", Status);
}

base::ErrorPtr Connection::Validate() const {
  Failures f;
  // An absent or null network_type decodes to an empty text and passes; "other" fails. The
  // remaining fields have no rule here.
  if (!NetworkType.empty()) f.Add(validate::Enum("network_type", kInBody, NetworkType, {"vpc", "classic"}));
  return f.Result();
}

}  // namespace models
