/*
 * Writes, reads and checks one page of gateways. Decoding settles only JSON types; ranges and
 * links wait for Validate, which Unmarshal does not call. Encode and DecodeFields name the same
 * keys, so a new field must go into both.
 */
#include "models/bodies/gateway_list_body.h"

#include "models/encoder.h"

namespace models::bodies {

void GetOstrelGatewaysOKBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Record(w, "first", First);
  encode::Int64(w, "limit", Limit);
  encode::Record(w, "next", Next);
  encode::OptionalInt64(w, "total_count", TotalCount);
  w.Key("ostrel_gateways");
  EncodeList(w, OstrelGateways);
  w.EndObject();
}

void GetOstrelGatewaysOKBody::DecodeFields(ObjectReader& r) {
  r.Record("first", First)
      .Int64("limit", Limit)
      .Record("next", Next)
      .OptionalInt64("total_count", TotalCount)
      .Records("ostrel_gateways", OstrelGateways);
}

base::ErrorPtr GetOstrelGatewaysOKBody::Validate() const {
  Failures f;
  if (First) f.Add(First->Validate());
  f.Add(ValidateLimit("getOstrelGatewaysOK.limit", Limit));
  if (Next) f.Add(Next->Validate());
  f.Add(ValidateTotalCount("getOstrelGatewaysOK.total_count", TotalCount));
  // The empty path makes the list optional: an absent one passes, and null items are skipped.
  f.Add(ValidateItems(OstrelGateways, ""));
  return f.Result();
}

}  // namespace models::bodies
