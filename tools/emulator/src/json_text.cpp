/*
 * Wraps the JSON library's dump and parse calls with the settings the emulator relies on.
 */
#include "json_text.h"

namespace emulator {

std::string Dump(const nlohmann::ordered_json& value) {
  // Indent -1 keeps the text on one line; invalid UTF-8 becomes the replacement character.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> ParseJson(std::string_view text) {
  // With exceptions off, a syntax error yields a discarded value.
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace emulator
