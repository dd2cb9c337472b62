// Access control for the files the program uses on Windows, where Linux has
// owner-only modes (0600, 0700) and file owners: the running user's
// identity, the owner-only access list of what the program creates, and the
// owner and access list of a file or folder as the file system keeps them.
// Every security call of the program is made here, through ntdll (loaded in
// every process) rather than advapi32, which the program does not import.
// Windows builds only.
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
  std::vector<std::uint8_t> user_;  // the running user's SID
  std::vector<std::uint8_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// The running user's security identifier as a byte copy; empty when unknown.
std::vector<std::uint8_t> CurrentUserSid();

// The well-known groups and accounts the owner and folder checks name.
enum class WellKnownSid {
  kLocalSystem,         // S-1-5-18
  kAdministrators,      // S-1-5-32-544
  kUsers,               // S-1-5-32-545
  kEveryone,            // S-1-1-0
  kAuthenticatedUsers,  // S-1-5-11
};

// Whether sid is that group or account.
bool IsWellKnown(PSID sid, WellKnownSid which);
// Whether two security identifiers are the same.
bool SameSid(PSID a, PSID b);
// The text form ("S-1-5-21-…"), or "unknown" for a malformed identifier.
std::string SidText(PSID sid);

// The owner and the access list of a file or folder, read from the file
// system. Empty until read; owner() and dacl() point into the descriptor
// read, and are null where it has none (a null dacl() also stands for a
// list that grants every access).
class FileSecurity {
 public:
  FileSecurity() = default;
  FileSecurity(const FileSecurity&) = delete;
  FileSecurity& operator=(const FileSecurity&) = delete;

  // Reads what (OWNER_SECURITY_INFORMATION, DACL_SECURITY_INFORMATION) of
  // an open handle, which needs READ_CONTROL: 0, or the Win32 error.
  DWORD Read(HANDLE file, SECURITY_INFORMATION what);
  // The same of the file or folder at path (a Win32 path), a link at the
  // path followed.
  DWORD ReadAt(const std::wstring& path, SECURITY_INFORMATION what);

  PSID owner() const { return owner_; }
  const ACL* dacl() const { return dacl_; }

 private:
  std::vector<std::uint8_t> descriptor_;  // self-relative
  PSID owner_ = nullptr;
  ACL* dacl_ = nullptr;
};

// Entry index of an access list; null past its end.
const ACE_HEADER* AceAt(const ACL* acl, DWORD index);

}  // namespace base
