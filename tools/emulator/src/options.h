// The emulator's command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "server.h"

namespace emulator {

struct CommandLine {
  ServerOptions server;
  bool help = false;
};

// Parses argv (without the program name); a text says what is wrong.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace emulator
