// Windows tests: a file or folder given an access list that grants Everyone
// full control, as a careless share has (through advapi32 on purpose, apart
// from the program's own security code).
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <filesystem>
#include <string>

namespace windows_test {

// The Win32 error of the change, ERROR_SUCCESS when it was made.
inline DWORD GrantEveryone(const std::filesystem::path& path) {
  EXPLICIT_ACCESS_W everyone{};
  everyone.grfAccessPermissions = GENERIC_ALL;
  everyone.grfAccessMode = SET_ACCESS;
  everyone.grfInheritance = NO_INHERITANCE;
  everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  everyone.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  wchar_t name[] = L"Everyone";
  everyone.Trustee.ptstrName = name;
  PACL acl = nullptr;
  DWORD rc = ::SetEntriesInAclW(1, &everyone, nullptr, &acl);
  if (rc != ERROR_SUCCESS) return rc;
  std::wstring wide = path.wstring();
  rc = ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                               nullptr);
  ::LocalFree(acl);
  return rc;
}

}  // namespace windows_test
