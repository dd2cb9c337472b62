/*
 * Writes gateway records as JSON, reads them back and checks their fields. Encode and DecodeFields
 * name the same keys, so a key changed in one must change in the other. Both Validate methods put
 * their checks into a Failures and return its Result, which is null when nothing failed.
 */
#include "models/gateway.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models {

void GatewayResourceGroup::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "href", Href);
  encode::Text(w, "id", ID);
  w.EndObject();
}

void GatewayResourceGroup::DecodeFields(ObjectReader& r) { r.Text("href", Href).Text("id", ID); }

base::ErrorPtr GatewayResourceGroup::Validate() const {
  Failures f;
  // An empty href counts as not given and skips the pattern, so an empty group passes.
  if (!Href.empty()) f.Add(validate::Pattern("resource_group.href", kInBody, Href, kPatternURL));
  return f.Result();
}

void Gateway::Encode(base::json::Writer& w) const {
  w.BeginObject();
  w.Key("created_at");
  CreatedAt.Encode(w);
  encode::Text(w, "crn", Crn);
  encode::Bool(w, "global", Global);
  encode::Text(w, "id", ID);
  encode::Text(w, "location", Location);
  encode::Text(w, "name", Name);
  encode::Record(w, "resource_group", ResourceGroup);
  encode::Text(w, "status", Status);
  w.EndObject();
}

void Gateway::DecodeFields(ObjectReader& r) {
  r.Time("created_at", CreatedAt)
      .Text("crn", Crn)
      .Bool("global", Global)
      .Text("id", ID)
      .Text("location", Location)
      .Text("name", Name)
      .Record("resource_group", ResourceGroup)
      .Text("status", Status);
}

base::ErrorPtr Gateway::Validate() const {
  Failures f;
  if (CreatedAt.IsSet()) f.Add(validate::DateTimeFormat("created_at", kInBody, CreatedAt.String()));
  // The group's failures arrive as one composite error, not as separate entries.
  if (ResourceGroup) f.Add(ResourceGroup->Validate());
  return f.Result();
}

}  // namespace models
