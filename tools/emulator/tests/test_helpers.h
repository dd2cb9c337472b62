// Small helpers shared by the emulator's tests.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "support/emulator.h"

namespace emutest {

inline constexpr const char* kVersion = "2020-03-31";

inline std::string Bearer(const e2e::TokenPair& tokens) { return "Bearer " + tokens.access_token; }

// A service call with a bearer token; path is relative to the base URL and
// gets ?version=... appended (or &version=... when it has a query).
inline e2e::HttpAnswer Api(e2e::Emulator& emu, const std::string& token, const std::string& method,
                           const std::string& path, const std::string& body = "") {
  const std::string sep = path.find('?') == std::string::npos ? "?" : "&";
  return emu.Call(method, path + sep + "version=" + kVersion, body, {{"Authorization", token}});
}

inline nlohmann::json Json(const e2e::HttpAnswer& answer) { return nlohmann::json::parse(answer.body); }

// The path and query of an absolute link on the emulator's base URL.
inline std::string Relative(const e2e::Emulator& emu, const std::string& href) {
  return href.rfind(emu.base_url(), 0) == 0 ? href.substr(emu.base_url().size()) : href;
}

// The code of the first item of a service error body, or "" when the body
// is not one.
inline std::string ErrorCode(const e2e::HttpAnswer& answer) {
  const auto doc = nlohmann::json::parse(answer.body, nullptr, false);
  if (doc.is_discarded() || !doc.contains("errors") || doc["errors"].empty()) return "";
  return doc["errors"][0].value("code", "");
}

}  // namespace emutest
