/*
 * Maps the create, rename and action bodies of a connection to JSON and back. Each Encode and its
 * DecodeFields name the same keys, and a key changed in one must change in the other or a body no
 * longer survives the round trip. Only the action body has a rule to check.
 */
#include "models/bodies/connection_bodies.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models::bodies {

void PostOstrelGatewaysGatewayIDConnectionsBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "name", Name);
  encode::Text(w, "network_id", NetworkID);
  encode::Text(w, "network_type", NetworkType);
  w.EndObject();
}

void PostOstrelGatewaysGatewayIDConnectionsBody::DecodeFields(ObjectReader& r) {
  r.Text("name", Name).Text("network_id", NetworkID).Text("network_type", NetworkType);
}

void PatchOstrelGatewaysGatewayIDConnectionsIDBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "name", Name);
  w.EndObject();
}

void PatchOstrelGatewaysGatewayIDConnectionsIDBody::DecodeFields(ObjectReader& r) { r.Text("name", Name); }

void PostOstrelGatewaysGatewayIDConnectionsIDActionsBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "action", Action);
  w.EndObject();
}

void PostOstrelGatewaysGatewayIDConnectionsIDActionsBody::DecodeFields(ObjectReader& r) {
  r.Text("action", Action);
}

base::ErrorPtr PostOstrelGatewaysGatewayIDConnectionsIDActionsBody::Validate() const {
  Failures f;
  // An empty action passes because its key is left out when the body is written; "delete" would be
  // recorded as a failure.
  if (!Action.empty()) f.Add(validate::Enum("body.action", kInBody, Action, {"approve", "reject"}));
  return f.Result();
}

}  // namespace models::bodies
