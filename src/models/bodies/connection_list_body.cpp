/*
 * Writes, reads and checks one page of a gateway's connections, with its links to other pages and
 * its counts. Encode and DecodeFields must agree on the keys.
 */
#include "models/bodies/connection_list_body.h"

#include "models/encoder.h"

namespace models::bodies {

void GetOstrelGatewaysGatewayIDConnectionsOKBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  w.Key("connections");
  EncodeList(w, Connections);
  encode::Record(w, "first", First);
  encode::Int64(w, "limit", Limit);
  encode::Record(w, "next", Next);
  encode::OptionalInt64(w, "total_count", TotalCount);
  w.EndObject();
}

void GetOstrelGatewaysGatewayIDConnectionsOKBody::DecodeFields(ObjectReader& r) {
  r.Records("connections", Connections)
      .Record("first", First)
      .Int64("limit", Limit)
      .Record("next", Next)
      .OptionalInt64("total_count", TotalCount);
}

// No check returns early, so a bad connection does not keep the links, the limit or the total from
// being checked; an unset link is skipped because there is nothing to dereference.
base::ErrorPtr GetOstrelGatewaysGatewayIDConnectionsOKBody::Validate() const {
  Failures f;
  f.Add(ValidateItems(Connections, "getOstrelGatewaysGatewayIdConnectionsOK.connections"));
  if (First) f.Add(First->Validate());
  f.Add(ValidateLimit("getOstrelGatewaysGatewayIdConnectionsOK.limit", Limit));
  if (Next) f.Add(Next->Validate());
  f.Add(ValidateTotalCount("getOstrelGatewaysGatewayIdConnectionsOK.total_count", TotalCount));
  return f.Result();
}

}  // namespace models::bodies
