/*
 * Builds the text of a path error from its system error number and tells permission failures from
 * others.
 */
#include "sdk/configuration/file_io.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace sdk::configuration {

std::string PathError::Message() const {
  std::string reason = std::strerror(errno_);
  // "Permission denied" -> "permission denied", as error texts read mid-sentence.
  if (!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) &&
      (reason.size() < 2 || !std::isupper(static_cast<unsigned char>(reason[1])))) {
    // A reason opening with two capitals is taken for an abbreviation and left alone.
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return op_ + " " + path_ + ": " + reason;
}

bool PathError::IsPermission() const { return errno_ == EACCES || errno_ == EPERM; }

bool IsPermissionError(const base::ErrorPtr& err) {
  const auto* pe = base::As<PathError>(err);
  // Errors of other kinds do not count as permission errors, whatever their text says.
  return pe != nullptr && pe->IsPermission();
}

}  // namespace sdk::configuration
