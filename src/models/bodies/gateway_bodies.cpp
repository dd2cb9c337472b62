/*
 * Maps the create and update bodies of a gateway to JSON and back, with the resource group as a
 * nested record of the create body. Validation follows the same nesting: the create body hands the
 * check to its group, which tests the form of its ID.
 */
#include "models/bodies/gateway_bodies.h"

#include "models/encoder.h"
#include "models/validation.h"

namespace models::bodies {

void PostOstrelGatewaysParamsBodyResourceGroup::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "id", ID);
  w.EndObject();
}

void PostOstrelGatewaysParamsBodyResourceGroup::DecodeFields(ObjectReader& r) { r.Text("id", ID); }

base::ErrorPtr PostOstrelGatewaysParamsBodyResourceGroup::Validate() const {
  Failures f;
  // The whole path from the body down is spelled out here, since the caller adds no prefix. An
  // empty ID skips the pattern, which would otherwise be applied to empty text.
  if (!ID.empty()) f.Add(validate::Pattern("body.resource_group.id", kInBody, ID, kPatternUUID));
  return f.Result();
}

void PostOstrelGatewaysBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::OptionalBool(w, "global", Global);
  encode::Text(w, "location", Location);
  encode::Text(w, "name", Name);
  encode::Record(w, "resource_group", ResourceGroup);
  w.EndObject();
}

void PostOstrelGatewaysBody::DecodeFields(ObjectReader& r) {
  r.OptionalBool("global", Global)
      .Text("location", Location)
      .Text("name", Name)
      .Record("resource_group", ResourceGroup);
}

base::ErrorPtr PostOstrelGatewaysBody::Validate() const {
  Failures f;
  // The group is optional, and without one the create body has nothing to check.
  if (ResourceGroup) f.Add(ResourceGroup->Validate());
  return f.Result();
}

void PatchOstrelGatewaysIDBody::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::OptionalBool(w, "global", Global);
  encode::Text(w, "name", Name);
  w.EndObject();
}

void PatchOstrelGatewaysIDBody::DecodeFields(ObjectReader& r) {
  r.OptionalBool("global", Global).Text("name", Name);
}

}  // namespace models::bodies
