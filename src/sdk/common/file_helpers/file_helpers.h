#pragma once

#include <string>

namespace sdk::file_helpers {

// True when the file system reports status information for path (file or
// directory alike); false on every error.
bool FileExists(const std::string& path);

}  // namespace sdk::file_helpers
