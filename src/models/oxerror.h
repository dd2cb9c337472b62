// The service's error body and its items. The body is itself an error value:
// its text is what a user reads when the service refuses a request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_writer.h"
#include "models/decoder.h"
#include "models/list.h"

namespace models {

// What an error item is about.
struct OxerrorErrorsItems0Target {
  static constexpr std::string_view kName = "OxerrorErrorsItems0Target";

  std::string Name;  // always written
  std::string Type;  // always written; "field", "parameter" or "header"

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // target.name required; target.type required and one of field, parameter, header.
  base::ErrorPtr Validate() const;

  friend bool operator==(const OxerrorErrorsItems0Target&, const OxerrorErrorsItems0Target&) = default;
};

// One error item. Its field Message is the service's message; the item's
// text as an error is Error(), and AsError() makes an error value of it.
struct OxerrorErrorsItems0 {
  static constexpr std::string_view kName = "OxerrorErrorsItems0";

  std::string Code;  // lower-case words joined by underscores
  std::string Message;
  std::string MoreInfo;  // a URL
  std::optional<OxerrorErrorsItems0Target> Target;

  // Up to four lines joined by line feeds, none after the last:
  // "Error code: %s", "Error message: %s", "Error target name: %s, type: %s",
  // "For more details, refer to: %s"; each only when its field is set.
  std::string Error() const;
  base::ErrorPtr AsError() const;

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // code and more_info by their patterns when not empty; target by its rules.
  base::ErrorPtr Validate() const;

  friend bool operator==(const OxerrorErrorsItems0&, const OxerrorErrorsItems0&) = default;
};

// An error item as an error value.
class OxerrorErrorsItems0Error : public base::Error {
 public:
  explicit OxerrorErrorsItems0Error(OxerrorErrorsItems0 item) : item_(std::move(item)) {}
  std::string Message() const override { return item_.Error(); }
  const OxerrorErrorsItems0& Item() const { return item_; }

 private:
  OxerrorErrorsItems0 item_;
};

// The service's error body.
struct Oxerror : public base::Error {
  static constexpr std::string_view kName = "Oxerror";

  List<OxerrorErrorsItems0> Errors;  // always written, null when absent
  std::string Trace;                 // the request's trace identifier

  // Each present item's text followed by a line feed, then
  // "Trace ID: <trace>" and a line feed.
  std::string Error() const;
  std::string Message() const override { return Error(); }

  void Encode(base::json::Writer& w) const;
  void DecodeFields(ObjectReader& r);
  std::string MarshalBinary() const { return Marshal(*this); }
  base::ErrorPtr UnmarshalBinary(std::string_view bytes) { return Unmarshal(bytes, *this); }
  // errors required (an empty list is fine), items by their rules up to the
  // first failing one; trace by its pattern when not empty.
  base::ErrorPtr Validate() const;
};

}  // namespace models
