// The service's responses: every record and list page the client decodes,
// the request bodies, and the error body. The first byte picks the record,
// the rest is the response body.
//
// Properties: decoding never crashes; a failed decode has a text; a record
// that decoded encodes to JSON that decodes again and encodes to the same
// bytes; a document decoded straight from its text gives the record the
// parsed form gives, and the one-pass decode takes the documents the
// in-place reader takes, with the same record; the validating pass never
// accepts what the parser refuses, and the tape accepts what it accepts;
// validation and the error body's text never crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_reader.h"
#include "fuzz_util.h"
#include "models/bodies/connection_bodies.h"
#include "models/bodies/connection_list_body.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/connection.h"
#include "models/decoder.h"
#include "models/gateway.h"
#include "models/location_detail.h"
#include "models/locations.h"
#include "models/oxerror.h"

namespace {

// The direct decode, whenever it takes a document, agrees with the parsed form.
template <class R>
void DirectAgreesWithParsed(std::string_view body) {
  R direct{};
  R one_pass{};
  const bool taken = models::DecodeOnePass(body, one_pass);
  fuzz::Check(taken == models::DecodeDirect(body, direct), "the one pass takes what the in-place reader takes");
  if (!taken) return;
  fuzz::Check(models::Marshal(one_pass) == models::Marshal(direct), "one-pass and in-place decoding give the same record");
  auto doc = base::json::Parse(body);
  fuzz::Check(static_cast<bool>(doc), "a document decoded directly parses");
  fuzz::Check(doc->is_null() || doc->is_object(), "a document decoded directly is an object or null");
  R parsed{};
  fuzz::Check(models::DecodeValue(*doc, std::string(R::kName), parsed) == nullptr,
              "a document decoded directly decodes from its parsed form");
  fuzz::Check(models::Marshal(parsed) == models::Marshal(direct), "direct and parsed decoding give the same record");
}

template <class R>
void RoundTrip(std::string_view body) {
  DirectAgreesWithParsed<R>(body);
  R record{};
  if (auto err = models::Unmarshal(body, record)) {
    fuzz::Check(!err->Message().empty(), "a decode failure has a text");
    return;
  }
  if (auto err = record.Validate()) fuzz::Check(!err->Message().empty(), "a validation failure has a text");
  const std::string once = models::Marshal(record);
  R again{};
  auto err = models::Unmarshal(once, again);
  fuzz::Check(err == nullptr, "our own encoding decodes");
  fuzz::Check(models::Marshal(again) == once, "encode, decode, encode gives the same bytes");
}

void ErrorBody(std::string_view body) {
  DirectAgreesWithParsed<models::Oxerror>(body);
  models::Oxerror e;
  if (models::Unmarshal(body, e)) return;
  const std::string text = e.Error();
  fuzz::Check(text.find("Trace ID: ") != std::string::npos, "the error body's text ends with its trace");
  for (const auto& item : models::ItemsOf(e.Errors)) {
    if (item) (void)item->AsError()->Message();
  }
  (void)e.Validate();
  const std::string once = models::Marshal(e);
  models::Oxerror again;
  fuzz::Check(models::Unmarshal(once, again) == nullptr, "our own error body decodes");
  fuzz::Check(models::Marshal(again) == once, "error body: encode, decode, encode gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  const std::string_view body = in.Rest();
  namespace b = models::bodies;
  switch (which % 12) {
    case 0: RoundTrip<models::Gateway>(body); break;
    case 1: RoundTrip<models::Locations>(body); break;
    case 2: RoundTrip<models::LocationDetail>(body); break;
    case 3: RoundTrip<models::Connection>(body); break;
    case 4: RoundTrip<b::GetOstrelGatewaysOKBody>(body); break;
    case 5: RoundTrip<b::GetLocationsOKBody>(body); break;
    case 6: RoundTrip<b::GetOstrelGatewaysGatewayIDConnectionsOKBody>(body); break;
    case 7: RoundTrip<b::PostOstrelGatewaysBody>(body); break;
    case 8: RoundTrip<b::PatchOstrelGatewaysIDBody>(body); break;
    case 9: RoundTrip<b::PostOstrelGatewaysGatewayIDConnectionsBody>(body); break;
    case 10: ErrorBody(body); break;
    default: {
      auto doc = base::json::Parse(body);
      if (!doc) fuzz::Check(!doc.error()->Message().empty(), "a parse failure has a text");
      if (base::json::Validate(body)) fuzz::Check(static_cast<bool>(doc), "what the validating pass accepts parses");
      base::json::raw::Tape tape;
      fuzz::Check(tape.Build(body) == base::json::Validate(body), "the tape takes what the validating pass takes");
      break;
    }
  }
  return 0;
}
