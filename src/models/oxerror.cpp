/*
 * Reads and writes the service's error body, renders it as text and checks it. Oxerror::Error
 * joins the texts of its items, and each item builds its lines from the fields that are set.
 * Validation runs from body to item to target, each level returning one composite of its failures.
 */
#include "models/oxerror.h"

#include <memory>

#include "models/encoder.h"
#include "models/validation.h"

namespace models {

void OxerrorErrorsItems0Target::Encode(base::json::Writer& w) const {
  w.BeginObject();
  w.Key("name").String(Name);
  w.Key("type").String(Type);
  w.EndObject();
}

void OxerrorErrorsItems0Target::DecodeFields(ObjectReader& r) { r.Text("name", Name).Text("type", Type); }

base::ErrorPtr OxerrorErrorsItems0Target::Validate() const {
  Failures f;
  if (Name.empty()) f.Add(validate::Required("target.name", kInBody));
  // An empty type reports only that it is required; the enum check would add a second failure for
  // the same gap.
  if (Type.empty()) {
    f.Add(validate::Required("target.type", kInBody));
  } else {
    f.Add(validate::Enum("target.type", kInBody, Type, {"field", "parameter", "header"}));
  }
  return f.Result();
}

std::string OxerrorErrorsItems0::Error() const {
  std::string out;
  // The separator goes before a line, and only when text already exists, so a missing code leaves
  // no blank first line.
  const auto line = [&out](const std::string& text) {
    if (!out.empty()) out += '\n';
    out += text;
  };
  if (!Code.empty()) line("Error code: " + Code);
  if (!Message.empty()) line("Error message: " + Message);
  if (Target) line("Error target name: " + Target->Name + ", type: " + Target->Type);
  if (!MoreInfo.empty()) line("For more details, refer to: " + MoreInfo);
  return out;
}

// The error value holds its own copy of the item, so it stays usable after the item is gone.
base::ErrorPtr OxerrorErrorsItems0::AsError() const { return base::Make<OxerrorErrorsItems0Error>(*this); }

void OxerrorErrorsItems0::Encode(base::json::Writer& w) const {
  w.BeginObject();
  encode::Text(w, "code", Code);
  encode::Text(w, "message", Message);
  encode::Text(w, "more_info", MoreInfo);
  encode::Record(w, "target", Target);
  w.EndObject();
}

void OxerrorErrorsItems0::DecodeFields(ObjectReader& r) {
  r.Text("code", Code).Text("message", Message).Text("more_info", MoreInfo).Record("target", Target);
}

base::ErrorPtr OxerrorErrorsItems0::Validate() const {
  Failures f;
  if (!Code.empty()) f.Add(validate::Pattern("code", kInBody, Code, kPatternErrorCode));
  if (!MoreInfo.empty()) f.Add(validate::Pattern("more_info", kInBody, MoreInfo, kPatternURL));
  if (Target) f.Add(Target->Validate());
  return f.Result();
}

std::string Oxerror::Error() const {
  std::string out;
  for (const auto& item : ItemsOf(Errors)) {
    if (!item) continue;
    out += item->Error();
    out += '\n';
  }
  return out + "Trace ID: " + Trace + "\n";
}

void Oxerror::Encode(base::json::Writer& w) const {
  w.BeginObject();
  w.Key("errors");
  EncodeList(w, Errors);
  encode::Text(w, "trace", Trace);
  w.EndObject();
}

void Oxerror::DecodeFields(ObjectReader& r) { r.Records("errors", Errors).Text("trace", Trace); }

base::ErrorPtr Oxerror::Validate() const {
  Failures f;
  if (!Errors) {
    f.Add(validate::Required("errors", kInBody));
  } else {
    for (const auto& item : *Errors) {
      if (!item) continue;
      if (auto err = item->Validate()) {
        f.Add(std::move(err));
        // Leaves only the item loop, so the trace is still checked: a bad second item hides a bad
        // third one but not a bad trace.
        break;
      }
    }
  }
  if (!Trace.empty()) f.Add(validate::Pattern("trace", kInBody, Trace, kPatternTrace));
  return f.Result();
}

}  // namespace models
