// The files the host and Cloud Foundry leave in the configuration
// directory, the plug-in's own store, and the claims of stored access
// tokens. The first byte picks the reader, the rest is the file (or the
// token's claims).
//
// Properties: reading never crashes; whatever was read writes out as a file
// that reads back and writes out to the same document (the same bytes but
// for the form of a number); the typed conversions of
// the plug-in store never crash; a token built around the claims gives the
// claims back; the preserved-key map of token saves writes its own file back
// byte for byte (numbers keep their text); a host file reads to the same
// record and the same error in place as through the parser's tree.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/base64.h"
#include "base/json_reader.h"
#include "base/json_writer.h"
#include "fuzz_util.h"
#include "sdk/configuration/core_config/cf_config_data.h"
#include "sdk/configuration/core_config/field_table.h"
#include "sdk/configuration/core_config/raw_map.h"
#include "sdk/configuration/core_config/token_info.h"
#include "sdk/configuration/core_config/zorv_config_data.h"
#include "sdk/plugin/plugin_config.h"

namespace {

template <class D>
void FileRoundTrip(std::string_view bytes) {
  D first;
  if (first.Unmarshal(bytes)) return;
  auto once = first.Marshal();
  fuzz::Check(once.ok(), "a file that was read can be written");
  D second;
  fuzz::Check(second.Unmarshal(*once) == nullptr, "our own file reads back");
  auto twice = second.Marshal();
  fuzz::Check(twice.ok(), "a file read back can be written");
  if (*twice == *once) return;
  // Numbers may change form but not value: -0.0 is written "-0", which
  // reads back as the integer 0.
  auto a = base::json::Parse(*once);
  auto b = base::json::Parse(*twice);
  fuzz::Check(a.ok() && b.ok() && *a == *b, "read, write, read, write gives the same document");
}

// The record and error of the file read both ways.
template <class D>
void ReadsAlikeBothWays(std::string_view bytes, const std::string& name) {
  namespace cc = sdk::core_config;
  D tree;
  D in_place;
  const base::ErrorPtr a = cc::DecodeRecord(bytes, name, [&tree](cc::FieldDecoder& d) { cc::ReadFields(d, tree); });
  const base::ErrorPtr b = cc::DecodeFields(bytes, name, in_place);
  fuzz::Check((a == nullptr) == (b == nullptr) && (a == nullptr || a->Message() == b->Message()),
              "the same verdict and error text both ways");
  base::json::Writer wa;
  cc::WriteFields(wa, tree);
  base::json::Writer wb;
  cc::WriteFields(wb, in_place);
  fuzz::Check(wa.Take() == wb.Take(), "the same record both ways");
}

// What a token save writes: every key of the file as it was read.
void PreservedMapRoundTrip(std::string_view bytes) {
  sdk::core_config::RawMap first;
  if (first.Unmarshal(bytes)) return;
  auto once = first.Marshal();
  fuzz::Check(once.ok(), "the preserved map can be written");
  sdk::core_config::RawMap second;
  fuzz::Check(second.Unmarshal(*once) == nullptr, "the preserved map's file reads back");
  auto twice = second.Marshal();
  fuzz::Check(twice.ok() && *twice == *once, "the preserved map writes its own file back byte for byte");
}

void PluginStore(std::string_view bytes) {
  sdk::plugin::pluginConfig::Data data;
  if (data.Unmarshal(bytes)) return;
  for (const auto& [key, value] : data.pd) {
    (void)sdk::plugin::TypeNameOf(value);
    if (value.is_null()) continue;
    (void)sdk::plugin::toString(value);
    (void)sdk::plugin::toBool(value);
    (void)sdk::plugin::toInt(value);
    (void)sdk::plugin::toFloat(value);
  }
  FileRoundTrip<sdk::plugin::pluginConfig::Data>(bytes);
}

void TokenClaims(std::string_view claims) {
  namespace cc = sdk::core_config;
  const std::string token = "bearer eyJhbGciOiJSUzI1NiJ9." + base::base64::URLEncode(claims) + ".c2ln";
  auto payload = cc::decodeAccessToken(token);
  fuzz::Check(payload.ok() && *payload == claims, "the claims come back from the token");
  (void)cc::NewIAMTokenInfo(token);
  (void)cc::NewUAATokenInfo(token);
  // The stored text itself, however damaged.
  const std::string raw(claims);
  (void)cc::NewIAMTokenInfo(raw);
  (void)cc::NewUAATokenInfo(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  const std::string_view rest = in.Rest();
  switch (which % 4) {
    case 0:
      FileRoundTrip<sdk::core_config::ZORVConfigData>(rest);
      ReadsAlikeBothWays<sdk::core_config::ZORVConfigData>(rest, "ZORVConfigData");
      PreservedMapRoundTrip(rest);
      break;
    case 1:
      FileRoundTrip<sdk::core_config::CFConfigData>(rest);
      ReadsAlikeBothWays<sdk::core_config::CFConfigData>(rest, "CFConfigData");
      PreservedMapRoundTrip(rest);
      break;
    case 2: PluginStore(rest); break;
    default: TokenClaims(rest); break;
  }
  return 0;
}
