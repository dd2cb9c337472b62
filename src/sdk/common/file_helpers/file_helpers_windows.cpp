/*
 * Reports whether Windows can read a path's attributes, so directories count as well as files.
 */
#include <windows.h>

#include "base/wide_windows.h"
#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::file_helpers {

bool FileExists(const std::string& path) {
  return ::GetFileAttributesW(base::WindowsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace sdk::file_helpers
