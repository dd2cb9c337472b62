// What the program was built for: the system's name and its path separator.
// One form per system (system_posix.cpp, system_windows.cpp).
#pragma once

namespace base {

// The operating system's name in lower case: "linux", "windows" ("darwin"
// for a POSIX build on macOS).
const char* SystemName();

// The separator between the parts of a path: '/', or '\\' on Windows.
char PathSeparator();

}  // namespace base
