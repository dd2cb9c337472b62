#include "base/owner_only_windows.h"

namespace base {

std::vector<std::uint8_t> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> info(size);
  std::vector<std::uint8_t> sid;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
    const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
    const DWORD length = ::GetLengthSid(user->User.Sid);
    sid.resize(length);
    if (!::CopySid(length, sid.data(), user->User.Sid)) sid.clear();
  }
  ::CloseHandle(token);
  return sid;
}

OwnerOnlySecurity::OwnerOnlySecurity() {
  user_ = CurrentUserSid();
  if (user_.empty()) return;
  PSID sid = user_.data();
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
  acl_.resize(acl_size);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
      !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ok_ = true;
}

}  // namespace base
