// The metadata records and their JSON form (kept apart from the entry, so
// that the build's metadata generator needs nothing of the command run).
#include "sdk/plugin/plugin.h"

#include <string>

#include "base/json_writer.h"
#include "sdk/ceruvex/env.h"

namespace sdk::plugin {
namespace {

void WriteVersion(base::json::Writer& w, const VersionType& v) {
  w.BeginObject().Key("Major").Int(v.Major).Key("Minor").Int(v.Minor).Key("Build").Int(v.Build).EndObject();
}

// Keeps two cases apart for the reader of the document: an absent list is written as null, while a
// list that is present but empty is written as [].
void WriteStrings(base::json::Writer& w, const std::optional<std::vector<std::string>>& list) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const auto& s : *list) w.String(s);
  w.EndArray();
}

}  // namespace

std::string VersionType::String() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

// The single Alias counts only when Aliases is absent or empty. Name "a" with Alias "b" and
// Aliases {"c"} gives "a", "c"; without the list it gives "a", "b". The name comes first in either
// case.
std::vector<std::string> Command::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if ((!Aliases || Aliases->empty()) && !Alias.empty()) {
    out.push_back(Alias);
  } else if (Aliases) {
    out.insert(out.end(), Aliases->begin(), Aliases->end());
  }
  return out;
}

std::vector<std::string> Namespace::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if (Aliases) out.insert(out.end(), Aliases->begin(), Aliases->end());
  return out;
}

std::vector<std::string> PluginMetadata::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if (Aliases) out.insert(out.end(), Aliases->begin(), Aliases->end());
  return out;
}

// The order of the Key calls is the order of keys in the document. A plug-in may supply a document
// encoded earlier that has to match this output byte for byte, so a changed order or an added key
// makes such documents out of date.
std::string EncodeMetadata(const PluginMetadata& m) {
  base::json::Writer w;
  w.BeginObject();
  w.Key("Name").String(m.Name);
  w.Key("Aliases");
  WriteStrings(w, m.Aliases);
  w.Key("Version");
  WriteVersion(w, m.Version);
  w.Key("MinCliVersion");
  WriteVersion(w, m.MinCliVersion);
  w.Key("Namespaces");
  // Absent namespaces, and absent commands below, become null; an empty list still gives an array.
  if (!m.Namespaces) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& ns : *m.Namespaces) {
      w.BeginObject();
      w.Key("ParentName").String(ns.ParentName);
      w.Key("Name").String(ns.Name);
      w.Key("Aliases");
      WriteStrings(w, ns.Aliases);
      w.Key("Description").String(ns.Description);
      w.Key("Stage").String(ns.Stage);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("Commands");
  if (!m.Commands) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& c : *m.Commands) {
      w.BeginObject();
      w.Key("Namespace").String(c.Namespace);
      w.Key("Name").String(c.Name);
      w.Key("Alias").String(c.Alias);
      w.Key("Aliases");
      WriteStrings(w, c.Aliases);
      w.Key("Description").String(c.Description);
      w.Key("Usage").String(c.Usage);
      // Flags is a plain vector, not an optional one, so a command without flags gets [] and never
      // null.
      w.Key("Flags").BeginArray();
      for (const auto& f : c.Flags) {
        w.BeginObject();
        w.Key("Name").String(f.Name);
        w.Key("Description").String(f.Description);
        w.Key("HasValue").Bool(f.HasValue);
        w.Key("Hidden").Bool(f.Hidden);
        w.EndObject();
      }
      w.EndArray();
      w.Key("Hidden").Bool(c.Hidden);
      w.Key("Stage").String(c.Stage);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("SDKVersion");
  WriteVersion(w, m.SDKVersion);
  w.Key("DelegateBashCompletion").Bool(m.DelegateBashCompletion);
  w.EndObject();
  return w.Take();
}

// Overwrites whatever the plug-in put into SDKVersion. It has to run before EncodeMetadata, which
// writes the field as it finds it.
void StampSDKVersion(PluginMetadata& m) {
  m.SDKVersion = {ceruvex::Version.Major, ceruvex::Version.Minor, ceruvex::Version.Build};
}

}  // namespace sdk::plugin
