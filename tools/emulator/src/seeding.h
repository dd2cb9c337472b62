// Bulk creation of gateways and connections through the control API,
// without the service's checks on who may create what.
#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "state.h"

namespace emulator {

// doc: {"gateways":[...], "connections":[...]} (see README). Returns the
// created records, or a text saying what is wrong (then nothing is created).
std::variant<nlohmann::ordered_json, std::string> Seed(State& state, const nlohmann::json& doc);

// Every gateway (with its account) and every connection (with its gateway).
nlohmann::ordered_json StateJson(const State& state);

}  // namespace emulator
