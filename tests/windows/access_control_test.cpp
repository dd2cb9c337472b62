// The access-control module (base/owner_only_windows), which calls ntdll,
// held to advapi32's answers for the same questions: the running user, the
// owner-only descriptor of created files, the well-known identifiers, the
// text form of an identifier, and the owner and access list of a file or
// folder. Run under Wine by ctest in a Windows build.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/owner_only_windows.h"
#include "base/wide_windows.h"
#include "grant_everyone.h"

namespace access_control_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Copies the identifier out, so the result outlives the buffer it pointed into. The length is 8
// bytes plus 4 for each sub-authority: S-1-5-18 gives 12. Null becomes an empty vector.
Bytes SidBytes(PSID sid) {
  if (sid == nullptr) return {};
  const auto* begin = static_cast<const std::uint8_t*>(sid);
  return Bytes(begin, begin + ::GetLengthSid(sid));
}

// AclSize covers the whole list, including unused room after the last entry, so comparing these
// bytes compares the allocated size as well. Even a list without entries has a header, so an empty
// result means there was no list.
Bytes AclBytes(const ACL* acl) {
  if (acl == nullptr) return {};
  const auto* begin = reinterpret_cast<const std::uint8_t*>(acl);
  return Bytes(begin, begin + acl->AclSize);
}

// Starts with the largest size a SID can have and cuts the vector to the length the call reports;
// without the cut, trailing zeros would spoil byte comparisons. Failure gives an empty vector.
Bytes Known(WELL_KNOWN_SID_TYPE type) {
  Bytes sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// The call allocates the identifier, which has to be released with LocalFree, hence the copy
// first.
Bytes FromText(const std::string& text) {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(base::Widen(text).c_str(), &sid)) return {};
  Bytes out = SidBytes(sid);
  ::LocalFree(sid);
  return out;
}

// advapi32's text form, "unknown" where it refuses the identifier.
std::string Advapi32Text(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "unknown";
  std::string out = base::Narrow(text);
  ::LocalFree(text);
  return out;
}

// The token's user as advapi32 reads it.
Bytes Advapi32TokenUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The first query has no buffer and is expected to fail; it is made only to learn the size.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  Bytes info(size);
  Bytes sid;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
    // The Sid pointer leads into info, so the identifier is copied before that buffer goes away.
    sid = SidBytes(reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid);
  }
  ::CloseHandle(token);
  return sid;
}

// Packs an absolute descriptor, whose parts are separate pointers, into one block with offsets, so
// that two of them can be compared byte by byte. The first call only asks for the size; if that
// stays 0 the descriptor was refused and the result is empty.
Bytes SelfRelative(PSECURITY_DESCRIPTOR descriptor) {
  DWORD size = 0;
  ::MakeSelfRelativeSD(descriptor, nullptr, &size);
  Bytes out(size);
  if (size == 0 || !::MakeSelfRelativeSD(descriptor, out.data(), &size)) return {};
  return out;
}

// Only the parts named in what appear in the text. A refused descriptor gives "?", which cannot
// equal a real descriptor's text.
std::string Sddl(PSECURITY_DESCRIPTOR descriptor, SECURITY_INFORMATION what) {
  LPWSTR text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what, &text, nullptr)) {
    return "?";
  }
  std::string out = base::Narrow(text);
  ::LocalFree(text);
  return out;
}

TEST(AccessControl, TheRunningUserIsTheTokensUser) {
  const Bytes me = base::CurrentUserSid();
  // Both readers give an empty vector on failure, and two empty vectors would compare equal below.
  ASSERT_FALSE(me.empty());
  EXPECT_EQ(me, Advapi32TokenUser());
  EXPECT_TRUE(::IsValidSid(const_cast<std::uint8_t*>(me.data())));
}

// What files and folders are created with: byte for byte the descriptor
// advapi32's calls make of one entry granting the user full access, in a
// list protected from the folder's inherited entries.
TEST(AccessControl, TheOwnerOnlyDescriptorIsTheOneAdvapi32Makes) {
  base::OwnerOnlySecurity security;
  SECURITY_ATTRIBUTES* attributes = security.attributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->nLength, sizeof(SECURITY_ATTRIBUTES));
  // Handles opened with these attributes are not passed on to child processes.
  EXPECT_FALSE(attributes->bInheritHandle);

  Bytes me = Advapi32TokenUser();
  ASSERT_FALSE(me.empty());
  // ACCESS_ALLOWED_ACE already counts the first four bytes of the SID, so this sum leaves four
  // bytes unused. For a user SID of 28 bytes it is 8 + 12 + 28 = 48, of which 44 are filled. The
  // size is part of the bytes compared below, so the module's list has to be sized the same way.
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(me.data());
  Bytes acl(acl_size);
  auto* list = reinterpret_cast<ACL*>(acl.data());
  SECURITY_DESCRIPTOR expected{};
  ASSERT_TRUE(::InitializeAcl(list, acl_size, ACL_REVISION));
  ASSERT_TRUE(::AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, me.data()));
  ASSERT_TRUE(::InitializeSecurityDescriptor(&expected, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&expected, TRUE, list, FALSE));
  // The first argument after the descriptor selects the bit and the second gives its value; this
  // bit is the "P" in the text form below.
  ASSERT_TRUE(::SetSecurityDescriptorControl(&expected, SE_DACL_PROTECTED, SE_DACL_PROTECTED));

  const Bytes made = SelfRelative(attributes->lpSecurityDescriptor);
  // Rules out a match between two failed conversions.
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made, SelfRelative(&expected));
  // Read as: protected list, one allow entry, no flags, full file access, no object types, the
  // user. The owner is asked for too, so the missing "O:" part shows that the descriptor names
  // none.
  EXPECT_EQ(Sddl(attributes->lpSecurityDescriptor, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
            "D:P(A;;FA;;;" + Advapi32Text(me.data()) + ")");
}

// Each well-known identifier is the one advapi32 knows by that name, and
// none of the others; the user, another user and the groups near them are
// none of them.
TEST(AccessControl, WellKnownIdentifiersAreAdvapi32s) {
  struct Kind {
    base::WellKnownSid kind;
    WELL_KNOWN_SID_TYPE type;
    const char* text;
  };
  const Kind kinds[] = {
      {base::WellKnownSid::kLocalSystem, WinLocalSystemSid, "S-1-5-18"},
      {base::WellKnownSid::kAdministrators, WinBuiltinAdministratorsSid, "S-1-5-32-544"},
      {base::WellKnownSid::kUsers, WinBuiltinUsersSid, "S-1-5-32-545"},
      {base::WellKnownSid::kEveryone, WinWorldSid, "S-1-1-0"},
      {base::WellKnownSid::kAuthenticatedUsers, WinAuthenticatedUserSid, "S-1-5-11"},
  };
  struct Subject {
    std::string name;
    Bytes sid;
  };
  // Chosen to lie close to the known ones. S-1-5-32 is the beginning of both Administrators and
  // Users, Guests ends in 546 right after Users' 545, and Local Service is S-1-5-19 beside the
  // system's 18. A comparison that looked at only part of the identifier would take one for
  // another.
  std::vector<Subject> subjects = {
      {"the running user", base::CurrentUserSid()},
      {"another user", FromText("S-1-5-21-1004336348-1177238915-682003330-1234")},
      {"Guests", Known(WinBuiltinGuestsSid)},
      {"Local Service", Known(WinLocalServiceSid)},
      {"Creator Owner", Known(WinCreatorOwnerSid)},
      {"Nobody", Known(WinNullSid)},
      {"S-1-5-32", FromText("S-1-5-32")},
  };
  for (const Kind& k : kinds) {
    // Adding the five known identifiers to the seven above lets the loop below try each kind on
    // its own identifier and on the other four, 12 times 5 checks in all.
    subjects.push_back({k.text, Known(k.type)});
    EXPECT_EQ(Advapi32Text(subjects.back().sid.data()), k.text);
  }
  for (Subject& s : subjects) {
    SCOPED_TRACE(s.name);
    ASSERT_FALSE(s.sid.empty());
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.text);
      // The API returns a BOOL, where any nonzero value means true, so it is turned into a bool
      // before comparing.
      EXPECT_EQ(base::IsWellKnown(s.sid.data(), k.kind), ::IsWellKnownSid(s.sid.data(), k.type) != FALSE);
    }
  }
  for (const Kind& k : kinds) EXPECT_FALSE(base::IsWellKnown(nullptr, k.kind)) << k.text;
}

TEST(AccessControl, SameSidComparesIdentifiersAsAdvapi32Does) {
  Bytes me = base::CurrentUserSid();
  Bytes again = Advapi32TokenUser();
  Bytes other = FromText("S-1-5-21-1004336348-1177238915-682003330-1234");
  Bytes prefix = FromText("S-1-5-21-1004336348-1177238915-682003330");
  Bytes system = Known(WinLocalSystemSid);
  struct Case {
    const char* name;
    Bytes* a;
    Bytes* b;
  };
  // The domain has the same leading sub-authorities as the user and lacks only the final 1234, so
  // a comparison that stopped at the shorter one would call them equal.
  const Case cases[] = {
      {"the user and the token's user", &me, &again}, {"the user and another", &me, &other},
      {"a user and its domain", &other, &prefix},     {"the system and itself", &system, &system},
      {"another user and the system", &other, &system},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.a->empty());
    ASSERT_FALSE(c.b->empty());
    EXPECT_EQ(base::SameSid(c.a->data(), c.b->data()), ::EqualSid(c.a->data(), c.b->data()) != FALSE);
  }
  // The loop only asks for agreement with EqualSid; these lines fix the answers themselves, and
  // null against a real identifier is unequal in either position.
  EXPECT_TRUE(base::SameSid(me.data(), again.data()));
  EXPECT_FALSE(base::SameSid(me.data(), nullptr));
  EXPECT_FALSE(base::SameSid(nullptr, me.data()));
}

// The text that names another user's file in a refusal.
TEST(AccessControl, TheTextOfAnIdentifierIsAdvapi32s) {
  // The long text has 15 sub-authorities, the most a SID may hold, and 4294967295 shows that each
  // is printed as an unsigned 32-bit number.
  for (const std::string text : {"S-1-5-21-1004336348-1177238915-682003330-1234", "S-1-5-18", "S-1-1-0",
                                  "S-1-5-32-544", "S-1-16-12288", "S-1-5-21-4294967295-0-1-2-3-4-5-6-7-8-9-10-11-12",
                                  "S-1-5-32"}) {
    SCOPED_TRACE(text);
    Bytes sid = FromText(text);
    ASSERT_FALSE(sid.empty());
    EXPECT_EQ(base::SidText(sid.data()), text);
    EXPECT_EQ(base::SidText(sid.data()), Advapi32Text(sid.data()));
  }
  Bytes me = base::CurrentUserSid();
  EXPECT_EQ(base::SidText(me.data()), Advapi32Text(me.data()));

  // Malformed: another revision, more sub-authorities than a SID may have.
  Bytes revision_2 = FromText("S-1-5-18");
  // The first byte of a SID is its revision.
  revision_2[0] = 2;
  Bytes sixteen = FromText("S-1-5-21-1-2-3-4-5-6-7-8-9-10-11-12-13-14");
  ASSERT_EQ(sixteen.size(), 8u + 15 * 4);
  // The second byte is the sub-authority count. The buffer grows with it from 68 to 72 bytes, so
  // code that trusts the count still reads inside the vector.
  sixteen[1] = 16;
  sixteen.resize(8 + 16 * 4, 0);
  for (Bytes* bad : {&revision_2, &sixteen}) {
    EXPECT_EQ(base::SidText(bad->data()), "unknown");
    EXPECT_EQ(Advapi32Text(bad->data()), "unknown");
  }
  EXPECT_EQ(base::SidText(nullptr), "unknown");
}

// The owner and access list as read from the file system, against
// GetSecurityInfo (an open handle) and GetNamedSecurityInfoW (a path): the
// same error, the same owner and list, for files and folders, present or
// not, and a handle opened without the right to read them.
class FileSecurityTest : public ::testing::Test {
 protected:
  // The process id and counter give each test a folder of its own, and the Japanese character
  // makes the paths need wide calls. Clearing the folder first removes anything left under a
  // reused process id.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           fs::path(L"ox-access-\u65E5-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(n_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "file.json", std::ios::binary) << "{}";
  }
  void TearDown() override {
    // With an error code, a failed clean-up does not throw out of the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static inline int n_ = 0;
  fs::path dir_;
};

using windows_test::GrantEveryone;

// One reader's answers, copied out so they can be compared after the handle is closed and the
// descriptor freed.
struct Read {
  DWORD error = 0;
  Bytes owner;
  Bytes dacl;
  bool has_dacl = false;
};

TEST_F(FileSecurityTest, OwnersAndListsAreAdvapi32s) {
  ASSERT_EQ(GrantEveryone(dir_ / "folder"), static_cast<DWORD>(ERROR_SUCCESS));
  const SECURITY_INFORMATION both = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  struct Case {
    const char* name;
    fs::path path;
    SECURITY_INFORMATION what;
    DWORD access;  // 0: by path, else of a handle opened with this access
    DWORD error;   // what both report
  };
  // A missing last name and a missing folder on the way are different errors. GENERIC_READ on a
  // file includes READ_CONTROL, the right needed to read the owner; append access does not, so
  // that case asks for it by name.
  const Case cases[] = {
      {"a file by path", dir_ / "file.json", both, 0, ERROR_SUCCESS},
      {"a folder by path", dir_ / "folder", both, 0, ERROR_SUCCESS},
      {"the folder's owner alone", dir_ / "folder", OWNER_SECURITY_INFORMATION, 0, ERROR_SUCCESS},
      {"the folder's list alone", dir_ / "folder", DACL_SECURITY_INFORMATION, 0, ERROR_SUCCESS},
      {"a missing file", dir_ / "none.json", both, 0, ERROR_FILE_NOT_FOUND},
      {"a file in a missing folder", dir_ / "none" / "config.json", both, 0, ERROR_PATH_NOT_FOUND},
      {"an open file", dir_ / "file.json", OWNER_SECURITY_INFORMATION, GENERIC_READ, ERROR_SUCCESS},
      {"a file open for appending", dir_ / "file.json", OWNER_SECURITY_INFORMATION,
       FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL, ERROR_SUCCESS},
      {"an open folder", dir_ / "folder", both, READ_CONTROL, ERROR_SUCCESS},
      {"a handle without READ_CONTROL", dir_ / "file.json", OWNER_SECURITY_INFORMATION, FILE_READ_ATTRIBUTES,
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring wide = c.path.wstring();
    Read ours;
    Read theirs;
    // Made anew for each case, so nothing read earlier can pass for this case's answer.
    base::FileSecurity security;
    // The owner and list returned by advapi32 point into descriptor, which is the one block to
    // free.
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (c.access == 0) {
      ours.error = security.ReadAt(wide, c.what);
      theirs.error = ::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, c.what, &owner, nullptr, &dacl, nullptr,
                                             &descriptor);
    } else {
      // A folder can only be opened with FILE_FLAG_BACKUP_SEMANTICS; for a file the flag does no
      // harm here.
      HANDLE file = ::CreateFileW(wide.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      ours.error = security.Read(file, c.what);
      theirs.error = ::GetSecurityInfo(file, SE_FILE_OBJECT, c.what, &owner, nullptr, &dacl, nullptr, &descriptor);
      ::CloseHandle(file);
    }
    // Read after the handle is closed, so the module's answers must not depend on it staying open.
    ours.owner = SidBytes(security.owner());
    ours.dacl = AclBytes(security.dacl());
    ours.has_dacl = security.dacl() != nullptr;
    theirs.owner = SidBytes(owner);
    theirs.dacl = AclBytes(dacl);
    theirs.has_dacl = dacl != nullptr;
    // Has to come after the copies above, since owner and dacl point into this block.
    if (descriptor != nullptr) ::LocalFree(descriptor);

    EXPECT_EQ(ours.error, c.error);
    EXPECT_EQ(theirs.error, c.error);
    // Checked for failed reads as well: where advapi32 gives no owner or list, the module must
    // give none.
    EXPECT_EQ(ours.owner, theirs.owner);
    EXPECT_EQ(ours.has_dacl, theirs.has_dacl);
    EXPECT_EQ(ours.dacl, theirs.dacl);
    if (c.error != ERROR_SUCCESS) continue;
    // A part that was not asked for must be absent: the owner-only case yields an owner and a null
    // list.
    EXPECT_EQ(ours.owner.empty(), (c.what & OWNER_SECURITY_INFORMATION) == 0);
    EXPECT_EQ(ours.has_dacl, (c.what & DACL_SECURITY_INFORMATION) != 0);
    // The entries of the list, one by one, and none past its end.
    if (const ACL* list = security.dacl()) {
      // With an empty list the loop would pass without comparing anything.
      ASSERT_GT(list->AceCount, 0);
      for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(::GetAce(const_cast<ACL*>(list), i, &entry));
        // Compares addresses, so the module must return the entry inside the list and not a copy.
        EXPECT_EQ(base::AceAt(list, i), entry) << i;
      }
      EXPECT_EQ(base::AceAt(list, list->AceCount), nullptr);
    }
  }
  EXPECT_EQ(base::AceAt(nullptr, 0), nullptr);
}

}  // namespace access_control_test
