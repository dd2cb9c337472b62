/*
 * Checks paths with stat, which follows symbolic links: a dangling link gives false.
 */
#include "sdk/common/file_helpers/file_helpers.h"

#include <sys/stat.h>

namespace sdk::file_helpers {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace sdk::file_helpers
