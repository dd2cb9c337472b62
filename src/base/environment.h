// The process environment, in UTF-8 on every system (Windows keeps it in
// UTF-16; the narrow C functions there would give the ANSI code page).
#pragma once

#include <optional>
#include <string>

#include "base/error.h"

namespace base {

// The variable's value; nullopt when it is not set.
std::optional<std::string> GetEnv(const char* name);

// The variable's value; empty when it is not set.
inline std::string GetEnvOr(const char* name) { return GetEnv(name).value_or(std::string()); }

// Sets the variable for this process and the programs it starts.
[[nodiscard]] ErrorPtr SetEnv(const std::string& name, const std::string& value);

}  // namespace base
