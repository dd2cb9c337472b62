/*
 * Finds the home directory on POSIX systems, giving an empty string when no source has one.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "sdk/ceruvex/env.h"
#include "sdk/configuration/config_helpers/config_helpers.h"

namespace sdk::config_helpers {

// HOME, else the user database's entry of the running user.
std::string UserHomeDir() {
  std::string home = ceruvex::Getenv("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1, hence the fallback size.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* result = nullptr;
  // A missing entry gives 0 with a null result.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr) {
    return result->pw_dir;
  }
  return "";
}

}  // namespace sdk::config_helpers
