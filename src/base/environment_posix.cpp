/*
 * Reads and writes the process environment through getenv and setenv, passing bytes on
 * unconverted.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/environment.h"

namespace base {

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

ErrorPtr SetEnv(const std::string& name, const std::string& value) {
  // The final 1 makes setenv replace a value already set.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    return MakeError("setenv " + name + ": " + std::strerror(errno));
  }
  return nullptr;
}

}  // namespace base
