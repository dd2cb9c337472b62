#include "base/owner_only_windows.h"

#include <string_view>

#include "base/ntdll_security_windows.h"
#include "base/wide_windows.h"

namespace base {
namespace {

// What ntdll answers a query whose buffer is too small, with the length it
// needs (ntstatus.h, which does not go with <windows.h> either).
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023L);

// Room for the descriptors of files and folders as they usually come, so
// that one query reads them; a larger one is read again at its length.
constexpr ULONG kDescriptorGuess = 512;

// The Win32 error of a failed ntdll call, as the advapi32 calls report it.
DWORD Win32Error(NTSTATUS status) { return ::RtlNtStatusToDosError(status); }

}  // namespace

std::vector<std::uint8_t> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!NT_SUCCESS(::NtOpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))) return {};
  // Room for the largest identifier, so that one query is enough.
  std::vector<std::uint8_t> info(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
  ULONG size = 0;
  NTSTATUS status = ::NtQueryInformationToken(token, TokenUser, info.data(), static_cast<ULONG>(info.size()), &size);
  if (status == kBufferTooSmall && size > info.size()) {
    info.resize(size);
    status = ::NtQueryInformationToken(token, TokenUser, info.data(), static_cast<ULONG>(info.size()), &size);
  }
  std::vector<std::uint8_t> sid;
  if (NT_SUCCESS(status)) {
    const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
    const ULONG length = ::RtlLengthSid(user->User.Sid);
    sid.resize(length);
    if (!NT_SUCCESS(::RtlCopySid(length, sid.data(), user->User.Sid))) sid.clear();
  }
  ::NtClose(token);
  return sid;
}

OwnerOnlySecurity::OwnerOnlySecurity() {
  user_ = CurrentUserSid();
  if (user_.empty()) return;
  PSID sid = user_.data();
  const ULONG acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::RtlLengthSid(sid);
  acl_.resize(acl_size);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!NT_SUCCESS(::RtlCreateAcl(acl, acl_size, ACL_REVISION)) ||
      !NT_SUCCESS(::RtlAddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid)) ||
      !NT_SUCCESS(::RtlCreateSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) ||
      !NT_SUCCESS(::RtlSetDaclSecurityDescriptor(&descriptor_, TRUE, acl, FALSE)) ||
      !NT_SUCCESS(::RtlSetControlSecurityDescriptor(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))) {
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ok_ = true;
}

bool IsWellKnown(PSID sid, WellKnownSid which) {
  struct Form {
    SID_IDENTIFIER_AUTHORITY authority;
    UCHAR count;
    ULONG rids[2];
  };
  Form form{};
  switch (which) {
    case WellKnownSid::kLocalSystem:
      form = {SECURITY_NT_AUTHORITY, 1, {SECURITY_LOCAL_SYSTEM_RID, 0}};
      break;
    case WellKnownSid::kAdministrators:
      form = {SECURITY_NT_AUTHORITY, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};
      break;
    case WellKnownSid::kUsers:
      form = {SECURITY_NT_AUTHORITY, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}};
      break;
    case WellKnownSid::kEveryone:
      form = {SECURITY_WORLD_SID_AUTHORITY, 1, {SECURITY_WORLD_RID, 0}};
      break;
    case WellKnownSid::kAuthenticatedUsers:
      form = {SECURITY_NT_AUTHORITY, 1, {SECURITY_AUTHENTICATED_USER_RID, 0}};
      break;
  }
  // A SID of two sub-authorities: the 8-byte head and two 4-byte values.
  ULONG known[4] = {};
  if (!NT_SUCCESS(::RtlInitializeSid(known, &form.authority, form.count))) return false;
  for (UCHAR i = 0; i < form.count; ++i) *::RtlSubAuthoritySid(known, i) = form.rids[i];
  return sid != nullptr && ::RtlEqualSid(sid, known) != FALSE;
}

bool SameSid(PSID a, PSID b) { return a != nullptr && b != nullptr && ::RtlEqualSid(a, b) != FALSE; }

std::string SidText(PSID sid) {
  if (sid == nullptr || !::RtlValidSid(sid)) return "unknown";
  UNICODE_STRING text{};
  if (!NT_SUCCESS(::RtlConvertSidToUnicodeString(&text, sid, TRUE))) return "unknown";
  std::string out = Narrow(std::wstring_view(text.Buffer, text.Length / sizeof(wchar_t)));
  ::RtlFreeUnicodeString(&text);
  return out;
}

DWORD FileSecurity::Read(HANDLE file, SECURITY_INFORMATION what) {
  owner_ = nullptr;
  dacl_ = nullptr;
  descriptor_.assign(kDescriptorGuess, 0);
  NTSTATUS status = 0;
  // Read again at the length it needs while it grows meanwhile.
  for (int attempt = 0;; ++attempt) {
    ULONG needed = 0;
    status = ::NtQuerySecurityObject(file, what, descriptor_.data(), static_cast<ULONG>(descriptor_.size()), &needed);
    if (status != kBufferTooSmall || needed <= descriptor_.size() || attempt == 3) break;
    descriptor_.assign(needed, 0);
  }
  if (!NT_SUCCESS(status)) {
    descriptor_.clear();
    return Win32Error(status);
  }
  PSECURITY_DESCRIPTOR descriptor = descriptor_.data();
  BOOLEAN defaulted = FALSE;
  if ((what & OWNER_SECURITY_INFORMATION) != 0) {
    PSID owner = nullptr;
    status = ::RtlGetOwnerSecurityDescriptor(descriptor, &owner, &defaulted);
    if (!NT_SUCCESS(status)) return Win32Error(status);
    owner_ = owner;
  }
  if ((what & DACL_SECURITY_INFORMATION) != 0) {
    BOOLEAN present = FALSE;
    PACL dacl = nullptr;
    status = ::RtlGetDaclSecurityDescriptor(descriptor, &present, &dacl, &defaulted);
    if (!NT_SUCCESS(status)) {
      owner_ = nullptr;
      return Win32Error(status);
    }
    dacl_ = present ? dacl : nullptr;
  }
  return 0;
}

DWORD FileSecurity::ReadAt(const std::wstring& path, SECURITY_INFORMATION what) {
  // Reading the descriptor needs READ_CONTROL only; a folder opens with
  // backup semantics.
  HANDLE file = ::CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    owner_ = nullptr;
    dacl_ = nullptr;
    descriptor_.clear();
    return ::GetLastError();
  }
  const DWORD error = Read(file, what);
  ::CloseHandle(file);
  return error;
}

const ACE_HEADER* AceAt(const ACL* acl, DWORD index) {
  void* ace = nullptr;
  if (acl == nullptr || !NT_SUCCESS(::RtlGetAce(const_cast<ACL*>(acl), index, &ace))) return nullptr;
  return static_cast<const ACE_HEADER*>(ace);
}

}  // namespace base
