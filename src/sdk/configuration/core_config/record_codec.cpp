/*
 * Converts the small nested records to JSON and back. Each Encode appends one complete value to
 * the caller's writer, so records nest by calling another Encode right after Key or inside an
 * array. Each Decode binds the same keys to the record's fields through a FieldDecoder, which
 * holds any error. A key changed on one side must change on the other, or saved values will no
 * longer be read.
 */
#include "sdk/configuration/core_config/record_codec.h"

namespace sdk::core_config {

void Encode(base::json::Writer& w, const models::Account& a) {
  w.BeginObject().Key("GUID").String(a.GUID).Key("Name").String(a.Name).Key("Owner").String(a.Owner).EndObject();
}

void Encode(base::json::Writer& w, const models::ResourceGroup& g) {
  w.BeginObject();
  w.Key("GUID").String(g.GUID).Key("Name").String(g.Name).Key("State").String(g.State);
  w.Key("Default").Bool(g.Default).Key("QuotaID").String(g.QuotaID);
  w.EndObject();
}

void Encode(base::json::Writer& w, const models::PluginRepo& r) {
  w.BeginObject().Key("Name").String(r.Name).Key("URL").String(r.URL).EndObject();
}

// Keeps a missing list apart from an empty one: nullopt is written as null, a vector without
// entries as [].
void Encode(base::json::Writer& w, const std::optional<std::vector<models::PluginRepo>>& repos) {
  if (!repos) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const auto& r : *repos) Encode(w, r);
  w.EndArray();
}

void Encode(base::json::Writer& w, const models::QuotaFields& q) {
  w.BeginObject();
  // The only key here that is left out when empty; an empty name is still written as "".
  if (!q.GUID.empty()) w.Key("guid").String(q.GUID);
  w.Key("name").String(q.Name);
  w.Key("memory_limit").Int(q.MemoryLimit);
  w.Key("instance_memory_limit").Int(q.InstanceMemoryLimit);
  w.Key("total_routes").Int(q.RoutesLimit);
  w.Key("total_services").Int(q.ServicesLimit);
  w.Key("non_basic_services_allowed").Bool(q.NonBasicServicesAllowed);
  w.Key("app_instance_limit").Int(q.AppInstanceLimit);
  w.EndObject();
}

void Encode(base::json::Writer& w, const models::OrganizationFields& o) {
  // The chain stops after a key, so the writer is waiting for a value; the Encode call below must
  // supply exactly one.
  w.BeginObject().Key("GUID").String(o.GUID).Key("Name").String(o.Name).Key("QuotaDefinition");
  Encode(w, o.QuotaDefinition);
  w.EndObject();
}

void Encode(base::json::Writer& w, const models::SpaceFields& s) {
  w.BeginObject().Key("GUID").String(s.GUID).Key("Name").String(s.Name).Key("AllowSSH").Bool(s.AllowSSH).EndObject();
}

void Decode(FieldDecoder& d, models::Account& a) { d.String("GUID", a.GUID).String("Name", a.Name).String("Owner", a.Owner); }

void Decode(FieldDecoder& d, models::ResourceGroup& g) {
  d.String("GUID", g.GUID).String("Name", g.Name).String("State", g.State).Bool("Default", g.Default);
  d.String("QuotaID", g.QuotaID);
}

void Decode(FieldDecoder& d, models::PluginRepo& r) { d.String("Name", r.Name).String("URL", r.URL); }

void Decode(FieldDecoder& d, models::QuotaFields& q) {
  // The order of these calls matters when several members have the wrong type: with both "name"
  // and "total_routes" wrong, the error is the one for "name".
  d.String("guid", q.GUID).String("name", q.Name).Int("memory_limit", q.MemoryLimit);
  d.Int("instance_memory_limit", q.InstanceMemoryLimit).Int("total_routes", q.RoutesLimit);
  d.Int("total_services", q.ServicesLimit).Bool("non_basic_services_allowed", q.NonBasicServicesAllowed);
  d.Int("app_instance_limit", q.AppInstanceLimit);
}

void Decode(FieldDecoder& d, models::OrganizationFields& o) {
  d.String("GUID", o.GUID).String("Name", o.Name);
  // The lambda holds o by reference, so it is valid only while o lives.
  d.Object("QuotaDefinition", [&](FieldDecoder& n) { Decode(n, o.QuotaDefinition); });
}

void Decode(FieldDecoder& d, models::SpaceFields& s) {
  d.String("GUID", s.GUID).String("Name", s.Name).Bool("AllowSSH", s.AllowSSH);
}

void DecodePluginRepos(FieldDecoder& d, std::optional<std::vector<models::PluginRepo>>& repos) {
  d.List<models::PluginRepo>("PluginRepos", repos,
                             [](FieldDecoder& n, models::PluginRepo& r) { Decode(n, r); });
}

}  // namespace sdk::core_config
