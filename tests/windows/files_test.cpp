// The Windows forms of the file layer: UTF-16 paths, the atomic replace,
// owner-only access lists, the lock, the trace file. Run under Wine by
// ctest in a windows-x64 build.
#include <windows.h>
#include <aclapi.h>
#include <io.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/local_time.h"
#include "base/owner_only_windows.h"
#include "base/wide_windows.h"
#include "sdk/configuration/config_helpers/config_helpers.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"
#include "sdk/configuration/security_check_windows.h"
#include "grant_everyone.h"

namespace {

namespace fs = std::filesystem;
using sdk::configuration::PathError;
using sdk::configuration::RefusedPathError;

// A fresh folder with a name outside the ANSI code page.
class WindowsFilesTest : public ::testing::Test {
 protected:
  // Process id and counter together keep the folder apart from those of a parallel run and of
  // earlier tests here. Clearing it first removes what an earlier process with the same id may
  // have left, so each test starts with an empty folder.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / fs::path(L"ox-files-\u65E5\u672C-" + std::to_wstring(::GetCurrentProcessId()) +
                                                L"-" + std::to_wstring(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Taken from the UTF-16 form, so the characters outside the code page do not pass through a
    // narrow path string.
    utf8_ = base::Narrow(dir_.wstring());
  }
  // The error_code overload reports a failed removal instead of throwing, so a file still open
  // cannot turn cleanup into a test failure.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode keeps \r\n as two bytes, which the line-end checks depend on. A file that cannot
  // be opened reads as an empty string, so this alone does not tell a missing file from an empty
  // one.
  std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Static because gtest builds a new fixture object for each test; a plain member would start at
  // 0 every time and give the same folder name.
  static inline int counter_ = 0;
  fs::path dir_;
  std::string utf8_;  // dir_ in UTF-8, as the program holds paths
};

TEST_F(WindowsFilesTest, AtomicReplaceWritesNewAndReplacesExistingFiles) {
  // A slash is appended to a native Windows path, so the functions under test must cope with mixed
  // separators.
  const std::string path = utf8_ + "/config.json";
  ASSERT_EQ(sdk::configuration::WriteFileAtomic(path, "{\"a\":1}\n"), nullptr);
  EXPECT_EQ(Slurp(dir_ / "config.json"), "{\"a\":1}\n");
  // Bytes as given: no line-end translation.
  ASSERT_EQ(sdk::configuration::WriteFileAtomic(path, "x\ny\r\n"), nullptr);
  EXPECT_EQ(Slurp(dir_ / "config.json"), "x\ny\r\n");
  // Reads through the program's own reader as well, so writer and reader are shown to agree on the
  // bytes, not just the writer and Slurp.
  auto back = sdk::configuration::ReadFile(path);
  ASSERT_TRUE(back.ok()) << back.error()->Message();
  EXPECT_EQ(*back, "x\ny\r\n");
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  // Two saves to one path must leave a single entry, config.json itself.
  EXPECT_EQ(entries, 1);
}

TEST_F(WindowsFilesTest, AtomicReplaceIntoAMissingFolderFailsAsAPathError) {
  const auto err = sdk::configuration::WriteFileAtomic(utf8_ + "/missing/config.json", "{}");
  ASSERT_NE(err, nullptr);
  // As yields null when the error is of another kind, so the check below tells a path error from a
  // refusal.
  const auto* pe = base::As<PathError>(err);
  ASSERT_NE(pe, nullptr) << err->Message();
  EXPECT_EQ(pe->Errno(), ENOENT) << err->Message();
  // The message must name the path exactly as the caller gave it, in UTF-8 and with its slashes,
  // not a converted form.
  EXPECT_NE(err->Message().find(utf8_ + "/missing/config.json"), std::string::npos) << err->Message();
}

TEST_F(WindowsFilesTest, WrittenFilesCarryAnOwnerOnlyAccessList) {
  const std::string path = utf8_ + "/config.json";
  ASSERT_EQ(sdk::configuration::WriteFileAtomic(path, "{}"), nullptr);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  // The call returns its error code directly rather than through GetLastError. On success dacl
  // points into the block sd owns, so sd is freed only after the last use of dacl, and dacl is
  // never freed itself.
  ASSERT_EQ(::GetNamedSecurityInfoW(base::WindowsPath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  // A null list in Windows means no restriction at all, the opposite of owner-only, and the loop
  // below would dereference it.
  ASSERT_NE(dacl, nullptr);
  const auto me = base::CurrentUserSid();
  ASSERT_FALSE(me.empty());
  // The running user has full access; nobody else but the system itself
  // (which Wine, like Windows for system-created files, may list) has any.
  bool user_listed = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Every entry starts with the same header, so its type can be read before the layout is known.
    // The mask and SidStart are only meaningful here once the type is confirmed.
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // SidStart is the first four bytes of an identifier of variable length stored inside the
    // entry, so its address serves as the identifier; nothing is copied or freed.
    PSID sid = reinterpret_cast<PSID>(&allowed->SidStart);
    LPWSTR text = nullptr;
    ::ConvertSidToStringSidW(sid, &text);
    // Only for the failure text: when the conversion fails the pointer stays null and the name
    // becomes a question mark.
    const std::string who = text != nullptr ? base::Narrow(text) : "?";
    ::LocalFree(text);
    // EqualSid takes a non-const pointer but only compares, hence the cast.
    if (::EqualSid(sid, const_cast<std::uint8_t*>(me.data()))) {
      user_listed = true;
      // Comparing the masked value with the whole constant demands every bit of full access; a
      // plain non-zero test would pass on read access alone.
      EXPECT_EQ(allowed->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
    } else {
      EXPECT_TRUE(::IsWellKnownSid(sid, WinLocalSystemSid)) << "access for " << who;
    }
  }
  // Without this an empty list would pass, since the loop would then check nothing.
  EXPECT_TRUE(user_listed);
  ::LocalFree(sd);
}

TEST_F(WindowsFilesTest, ReadFileRefusesFoldersAndReportsMissingFiles) {
  auto dir = sdk::configuration::ReadFile(utf8_);
  ASSERT_FALSE(dir.ok());
  // A folder is a refusal while a missing file is a path error with an errno; callers can tell the
  // two apart by type.
  EXPECT_NE(base::As<RefusedPathError>(dir.error()), nullptr) << dir.error()->Message();
  EXPECT_EQ(dir.error()->Message(), "read " + utf8_ + ": not a regular file");
  auto missing = sdk::configuration::ReadFile(utf8_ + "/nothing.json");
  ASSERT_FALSE(missing.ok());
  const auto* pe = base::As<PathError>(missing.error());
  ASSERT_NE(pe, nullptr);
  EXPECT_EQ(pe->Errno(), ENOENT);
  EXPECT_EQ(pe->Message(), "open " + utf8_ + "/nothing.json: no such file or directory");
}

TEST_F(WindowsFilesTest, ReadFileRefusesAFileOverTheLimitBeforeReadingIt) {
  const fs::path big = dir_ / "big.json";
  {
    // The inner scope closes the stream, so the size is final on disk before ReadFile looks at it.
    std::ofstream out(big, std::ios::binary);
    // Seeking to the limit and writing one byte gives a file of limit + 1 bytes, the smallest size
    // that must be refused, without writing the bytes before it.
    out.seekp(static_cast<std::streamoff>(sdk::configuration::kMaxConfigFileSize));
    out.put('x');
  }
  auto r = sdk::configuration::ReadFile(base::Narrow(big.wstring()));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(base::As<RefusedPathError>(r.error()), nullptr) << r.error()->Message();
}

TEST_F(WindowsFilesTest, MkdirAllTakesBothSeparatorsAndExistingParents) {
  // Three missing levels with both separators, so one call has to split at each kind and create a,
  // b and c in turn.
  const std::string nested = utf8_ + "\\a/b\\c";
  ASSERT_EQ(sdk::configuration::MkdirAll(nested, 0700), nullptr);
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  // A second call finds every level present and must still succeed.
  EXPECT_EQ(sdk::configuration::MkdirAll(nested, 0700), nullptr);
  std::ofstream(dir_ / "file") << "x";
  const auto err = sdk::configuration::MkdirAll(utf8_ + "/file/sub", 0700);
  ASSERT_NE(err, nullptr);
  const auto* pe = base::As<PathError>(err);
  ASSERT_NE(pe, nullptr);
  // A plain file where a parent folder is needed gives ENOTDIR, not the ENOENT of a missing one.
  EXPECT_EQ(pe->Errno(), ENOTDIR);
}

TEST_F(WindowsFilesTest, TheProgramsOwnFoldersPassTheDirectoryCheck) {
  ASSERT_EQ(sdk::configuration::MkdirAll(utf8_ + "/own", 0700), nullptr);
  EXPECT_EQ(sdk::configuration::CheckDirectory(utf8_ + "/own"), nullptr);
  // A folder that does not exist is a path error, not a refusal.
  const auto missing = sdk::configuration::CheckDirectory(utf8_ + "/none");
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(base::As<PathError>(missing), nullptr);
}

// A well-known group's identifier.
std::vector<std::uint8_t> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  // SECURITY_MAX_SID_SIZE holds the largest identifier. CreateWellKnownSid takes the capacity in
  // size and puts the real length there, to which the buffer is then cut: Everyone, S-1-1-0, has
  // one sub-authority and takes 8 + 4 = 12 bytes. Failure gives an empty vector.
  std::vector<std::uint8_t> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// An identifier of a user that is not the running one.
std::vector<std::uint8_t> SomeoneElse() {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-5-21-1004336348-1177238915-682003330-1234", &sid)) return {};
  const DWORD size = ::GetLengthSid(sid);
  // The identifier lives in memory the system allocated, so its bytes are copied out before that
  // is freed. With five sub-authorities the length is 8 + 5 * 4 = 28 bytes.
  std::vector<std::uint8_t> out(static_cast<const std::uint8_t*>(sid), static_cast<const std::uint8_t*>(sid) + size);
  ::LocalFree(sid);
  return out;
}

// An access list with one entry granting sid the given rights.
std::vector<std::uint8_t> AclGranting(std::vector<std::uint8_t> sid, DWORD rights) {
  // ACCESS_ALLOWED_ACE already counts the identifier's first four bytes as SidStart, so the sum is
  // four more than the entry needs. For Everyone it is 8 + 12 + 12 = 32 bytes, of which 28 are
  // used.
  const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid.data());
  std::vector<std::uint8_t> acl(size);
  auto* list = reinterpret_cast<ACL*>(acl.data());
  // The list is never attached to a file, so nothing maps generic rights to file rights:
  // GENERIC_ALL reaches the check as that single bit.
  if (!::InitializeAcl(list, size, ACL_REVISION) || !::AddAccessAllowedAce(list, ACL_REVISION, rights, sid.data())) {
    return {};
  }
  return acl;
}

TEST_F(WindowsFilesTest, AFolderEveryoneMayWriteToIsRefused) {
  const fs::path open_dir = dir_ / "open";
  fs::create_directories(open_dir);
  // The change must have succeeded, or the refusal below would be tested on an ordinary folder.
  ASSERT_EQ(windows_test::GrantEveryone(open_dir), static_cast<DWORD>(ERROR_SUCCESS));
  const std::string utf8 = base::Narrow(open_dir.wstring());
  // Goes through the real file system, where the function has to fetch owner and list itself; the
  // table test further down hands both to the decision directly.
  const auto err = sdk::configuration::CheckDirectory(utf8);
  ASSERT_NE(err, nullptr);
  EXPECT_NE(base::As<RefusedPathError>(err), nullptr) << err->Message();
  EXPECT_EQ(err->Message(), "directory " + utf8 + " is writable by every user (Everyone may write there)");
}

// The folder check over an owner and an access list as Windows keeps them
// (Wine's file system keeps neither owners nor most groups' entries, so the
// decision is handed them directly): a group of (nearly) every user with a
// right to put files there refuses the folder; the owner must be the running
// user, the system or the administrators.
TEST(WindowsSecurityCheck, FoldersByAccessListAndOwner) {
  const auto me = base::CurrentUserSid();
  ASSERT_FALSE(me.empty());
  const auto other = SomeoneElse();
  ASSERT_FALSE(other.empty());
  // Only a name for the messages; the test creates no such folder.
  const std::string dir = "C:/Users/u/.skyloom";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> grantee;
    DWORD rights;
    std::vector<std::uint8_t> owner;
    std::string refusal;  // empty: accepted
  };
  // Each row varies one thing. Users is refused with write rights and accepted with read and
  // execute, so the right matters and not just the group. The last row has a harmless list, so
  // only its owner can cause the refusal.
  const Case cases[] = {
      {"own folder", me, FILE_ALL_ACCESS, me, ""},
      {"Everyone may write", WellKnownSid(WinWorldSid), GENERIC_ALL, me,
       "is writable by every user (Everyone may write there)"},
      {"Authenticated Users may add files", WellKnownSid(WinAuthenticatedUserSid), FILE_ADD_FILE, me,
       "is writable by every user (Authenticated Users may write there)"},
      {"Users may modify", WellKnownSid(WinBuiltinUsersSid), FILE_GENERIC_WRITE | DELETE, me,
       "is writable by every user (Users may write there)"},
      {"Users may only read", WellKnownSid(WinBuiltinUsersSid), FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, me, ""},
      {"owned by the administrators", me, FILE_ALL_ACCESS, WellKnownSid(WinBuiltinAdministratorsSid), ""},
      {"owned by the system", me, FILE_ALL_ACCESS, WellKnownSid(WinLocalSystemSid), ""},
      {"owned by another user", me, FILE_ALL_ACCESS, other,
       "belongs to another user (S-1-5-21-1004336348-1177238915-682003330-1234)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto acl = AclGranting(c.grantee, c.rights);
    ASSERT_FALSE(acl.empty());
    // A copy, because the case is const and the identifier is passed as a non-const pointer.
    auto owner = c.owner;
    const auto err = sdk::configuration::JudgeDirectorySecurity(dir, owner.data(),
                                                                reinterpret_cast<const ACL*>(acl.data()));
    if (c.refusal.empty()) {
      // gtest evaluates the streamed text only when the check fails, and then err is not null, so
      // the dereference does not happen on success.
      EXPECT_EQ(err, nullptr) << err->Message();
    } else {
      ASSERT_NE(err, nullptr);
      EXPECT_NE(base::As<RefusedPathError>(err), nullptr);
      EXPECT_EQ(err->Message(), "directory " + dir + " " + c.refusal);
    }
  }
  auto owner = me;
  // No list at all lets everyone in, unlike a list without entries, which lets nobody in. The
  // owner is the running user, so the missing list alone causes the refusal.
  const auto no_list = sdk::configuration::JudgeDirectorySecurity(dir, owner.data(), nullptr);
  ASSERT_NE(no_list, nullptr);
  EXPECT_EQ(no_list->Message(), "directory " + dir + " is writable by every user (no access control list)");
}

TEST(WindowsSecurityCheck, FilesByOwner) {
  const auto me = base::CurrentUserSid();
  ASSERT_FALSE(me.empty());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> owner;
    bool accepted;
  };
  // The accepted owners are the same three as for folders. Everyone is a well-known identifier
  // too, so being well known is not enough to be accepted.
  const Case cases[] = {
      {"the running user", me, true},
      {"the administrators", WellKnownSid(WinBuiltinAdministratorsSid), true},
      {"the system", WellKnownSid(WinLocalSystemSid), true},
      {"another user", SomeoneElse(), false},
      {"Everyone", WellKnownSid(WinWorldSid), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = c.owner;
    // An empty vector means a helper could not build the identifier, and the case would then test
    // nothing.
    ASSERT_FALSE(owner.empty());
    const auto err = sdk::configuration::JudgeOwner("read", "C:/Users/u/.skyloom/config.json", owner.data());
    if (c.accepted) {
      EXPECT_EQ(err, nullptr) << err->Message();
      continue;
    }
    ASSERT_NE(err, nullptr);
    EXPECT_NE(base::As<RefusedPathError>(err), nullptr);
    LPWSTR text = nullptr;
    // The expected text is built from the identifier itself, so one check covers both refused
    // rows; Everyone gives S-1-1-0.
    ASSERT_TRUE(::ConvertSidToStringSidW(owner.data(), &text));
    const std::string sid = base::Narrow(text);
    ::LocalFree(text);
    EXPECT_EQ(err->Message(), "read C:/Users/u/.skyloom/config.json: belongs to another user (" + sid + ")");
  }
}

// On the file system: every way the program opens a configuration, lock or
// trace file reads the owner and takes the running user's own file.
TEST_F(WindowsFilesTest, TheRunningUsersOwnFilesPassTheOwnerCheck) {
  const std::string path = utf8_ + "/own.json";
  std::ofstream(dir_ / "own.json", std::ios::binary) << "{}";
  EXPECT_TRUE(sdk::configuration::ReadFile(path).ok());
  // Success hands over a C run-time descriptor that the caller must close.
  auto fd = sdk::configuration::OpenForAppending(path);
  ASSERT_TRUE(fd.ok()) << fd.error()->Message();
  ::_close(*fd);
  // The result is a temporary, so the lock ends with this statement and the checks after it run on
  // an unlocked file. A wait of zero suffices as nobody else holds it.
  EXPECT_TRUE(sdk::configuration::FileLock::Acquire(path, std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(sdk::configuration::RefuseForeignPath(path, "lock"), nullptr);
  // A path with nothing there has no foreign owner, so it is not refused.
  EXPECT_EQ(sdk::configuration::RefuseForeignPath(utf8_ + "/absent", "lock"), nullptr);
  EXPECT_TRUE(sdk::configuration::HoldsRegularFile(path));
  EXPECT_FALSE(sdk::configuration::HoldsRegularFile(utf8_));
  EXPECT_FALSE(sdk::configuration::HoldsRegularFile(utf8_ + "/absent"));
  // Opening for appending and locking must neither truncate the file nor write to it.
  EXPECT_EQ(Slurp(dir_ / "own.json"), "{}");
}

// Sets a file's last write time that many seconds into the past.
void BackDate(const fs::path& path, int seconds) {
  // The right to write attributes is all SetFileTime needs; the contents are not opened for
  // writing.
  HANDLE h = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The ASSERT macros need a function returning void. A failure here ends only this helper, not
  // the test that called it.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // Joins the two 32-bit halves into one number, so that the subtraction can borrow from the high
  // half.
  ULARGE_INTEGER t{};
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  // File times count units of 100 nanoseconds, ten million to the second. An hour is
  // 36,000,000,000 units, more than 32 bits hold, so seconds is widened before the multiplication.
  t.QuadPart -= static_cast<ULONGLONG>(seconds) * 10'000'000ull;
  FILETIME then{t.LowPart, t.HighPart};
  // The null pointers leave the creation and last access times as they are.
  ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &then));
  ::CloseHandle(h);
}

// A save killed between its temporary file and the replacement leaves the
// file with the new tokens behind; the next save removes it, but not one a
// running save still has open, a young one, or another kind of file.
TEST_F(WindowsFilesTest, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
  struct Entry {
    const char* name;
    int age_seconds;
    bool held;  // open in a running save (no sharing)
    bool removed;
  };
  // The rows fix 61 seconds as old enough and 5 as too young. The last three are old and not held
  // but stay for their names: one has a word after tmp-, one has nine digits instead of eight, one
  // belongs to another target.
  const Entry entries[] = {
      {".config.json.tmp-0123abcd", 3600, false, true},
      {".config.json.tmp-89abcdef", 61, false, true},
      {".config.json.tmp-00000001", 5, false, false},
      {".config.json.tmp-00000002", 3600, true, false},
      {".config.json.tmp-renew-0123ab", 3600, false, false},
      {".config.json.tmp-0123abcd0", 3600, false, false},
      {".other.json.tmp-0123abcd", 3600, false, false},
  };
  std::vector<HANDLE> held;
  for (const auto& e : entries) {
    const fs::path p = dir_ / e.name;
    std::ofstream(p, std::ios::binary) << "{\"IAMToken\": \"Bearer new\"}";
    // Comes after the write, whose stream closes at the end of its statement; writing later would
    // set the time to now again.
    BackDate(p, e.age_seconds);
    if (e.held) {
      // Share mode 0 makes other attempts to open the file for reading, writing or deleting fail
      // until this handle is closed.
      HANDLE h = ::CreateFileW(p.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      held.push_back(h);
    }
  }
  ASSERT_EQ(sdk::configuration::WriteFileAtomic(utf8_ + "/config.json", "{}"), nullptr);
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(fs::exists(dir_ / e.name), !e.removed);
  }
  EXPECT_EQ(Slurp(dir_ / "config.json"), "{}");
  // Closed only after the checks, as the handle is what protects its file, but before TearDown,
  // which could not delete an open one.
  for (HANDLE h : held) ::CloseHandle(h);
}

TEST_F(WindowsFilesTest, TraceFileIsAppendedToAndLinksAreNotFollowed) {
  const std::string path = utf8_ + "/trace.log";
  // Each round opens the file anew, so the second line shows that an existing file is continued
  // rather than cut.
  for (const char* line : {"one\n", "two\n"}) {
    auto fd = sdk::configuration::OpenForAppending(path);
    ASSERT_TRUE(fd.ok()) << fd.error()->Message();
    ASSERT_EQ(::_write(*fd, line, 4), 4);
    ::_close(*fd);
  }
  // Also shows that the descriptor does no line-end translation; in text mode each \n would be
  // \r\n here.
  EXPECT_EQ(Slurp(dir_ / "trace.log"), "one\ntwo\n");
  // The file is created when absent, but its folder is not.
  auto bad = sdk::configuration::OpenForAppending(utf8_ + "/missing/trace.log");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(base::As<PathError>(bad.error()), nullptr);
}

TEST_F(WindowsFilesTest, TheLockIsExclusiveUntilReleased) {
  const std::string lock_path = utf8_ + "/config.json.lock";
  auto first = sdk::configuration::FileLock::Acquire(lock_path, std::chrono::milliseconds(100));
  ASSERT_TRUE(first.ok()) << first.error()->Message();
  // Another handle, as another process would hold: refused until released.
  auto second = sdk::configuration::FileLock::Acquire(lock_path, std::chrono::milliseconds(50));
  ASSERT_FALSE(second.ok());
  // Running out of time has its own type, so a caller can tell a busy lock from a broken path.
  EXPECT_NE(base::As<sdk::configuration::LockTimeoutError>(second.error()), nullptr) << second.error()->Message();
  { [[maybe_unused]] auto released = std::move(*first); }
  // The block above moved the lock into a local that ended at its brace. That released it,
  // although first itself is still in scope.
  auto third = sdk::configuration::FileLock::Acquire(lock_path, std::chrono::milliseconds(100));
  EXPECT_TRUE(third.ok());
  // A folder in the lock file's place is refused.
  fs::create_directories(dir_ / "dir.lock");
  auto dir = sdk::configuration::FileLock::Acquire(utf8_ + "/dir.lock", std::chrono::milliseconds(10));
  EXPECT_FALSE(dir.ok());
}

TEST(WindowsEnvironmentTest, ValuesRoundTripInUtf8AndHomeFollowsTheWindowsRule) {
  ASSERT_EQ(base::SetEnv("OX_TEST_VALUE", "Jos\xC3\xA9 \xE6\x97\xA5"), nullptr);
  EXPECT_EQ(base::GetEnv("OX_TEST_VALUE"), std::optional<std::string>("Jos\xC3\xA9 \xE6\x97\xA5"));
  // A variable that was never set is nullopt, distinct from an empty value.
  EXPECT_EQ(base::GetEnv("OX_TEST_NEVER_SET_VALUE"), std::nullopt);

  ASSERT_EQ(base::SetEnv("HOMEDRIVE", "C:"), nullptr);
  ASSERT_EQ(base::SetEnv("HOMEPATH", "\\Users\\Jos\xC3\xA9"), nullptr);
  // The home folder is HOMEDRIVE followed directly by HOMEPATH; the backslash between them comes
  // from HOMEPATH.
  EXPECT_EQ(sdk::config_helpers::UserHomeDir(), "C:\\Users\\Jos\xC3\xA9");
}

TEST(WindowsLocalTimeTest, OffsetsFollowTheTimeZone) {
  // The C run-time reads TZ in the "NAMEhh[DST]" form.
  ASSERT_EQ(base::SetEnv("TZ", "UTC0"), nullptr);
  ::_tzset();
  // The run-time keeps the zone it last parsed, so _tzset has to follow each change of TZ before
  // an offset is asked for.
  EXPECT_EQ(base::LocalOffset(1700000000), 0);
  ASSERT_EQ(base::SetEnv("TZ", "EST5"), nullptr);
  ::_tzset();
  // TZ counts hours west of Greenwich as positive, the offset counts east as positive, so EST5
  // gives -18000 seconds. With no daylight part in the name it holds all year.
  EXPECT_EQ(base::LocalOffset(1700000000), -5 * 3600);
  std::tm tm{};
  int32_t offset = 0;
  // 1971-01-01T00:00:00Z, the evening before in New York.
  ASSERT_TRUE(base::LocalTime(365 * 86400, tm, offset));
  // 365 * 86400 seconds less five hours is 19:00 on 31 December 1970; tm_year counts from 1900,
  // hence 70.
  EXPECT_EQ(tm.tm_year, 70);
  EXPECT_EQ(tm.tm_mday, 31);
  EXPECT_EQ(tm.tm_hour, 19);
  EXPECT_EQ(offset, -5 * 3600);
}

}  // namespace
