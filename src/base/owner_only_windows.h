// Access control for the files the program writes on Windows, where Linux
// has owner-only modes (0600, 0700). Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace base {

// A security descriptor whose access control list grants the running user,
// and nobody else, full access, and does not inherit entries from the folder
// (a protected list): the Windows form of mode 0600. Attach it with
// attributes() when creating a file. When the user's identity cannot be read,
// attributes() is null and the file gets the folder's inherited access, as
// any other file the user makes there.
class OwnerOnlySecurity {
 public:
  OwnerOnlySecurity();
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
  SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  bool ok_ = false;
  std::vector<std::uint8_t> user_;  // TOKEN_USER of the process token
  std::vector<std::uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// The running user's security identifier as a byte copy; empty when unknown.
std::vector<std::uint8_t> CurrentUserSid();

}  // namespace base
