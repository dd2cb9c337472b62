// JSON in and out for the emulator: compact dumps that never throw on bad
// UTF-8 from a client, and parsing that reports failure instead of throwing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace emulator {

std::string Dump(const nlohmann::ordered_json& value);
std::string Dump(const nlohmann::json& value);

// Parses a request body; nullopt when it is not JSON.
std::optional<nlohmann::json> ParseJson(std::string_view text);

}  // namespace emulator
