#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/owner_only_windows.h"
#include "base/path.h"
#include "base/signals_held.h"
#include "base/wide_windows.h"
#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_calls_windows.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/security_check_windows.h"

namespace sdk::configuration {
namespace {

base::ErrorPtr Fail(const char* op, const std::string& path, DWORD error) {
  return SystemPathError(op, path, error);
}

// Closes a handle on scope exit.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // Closes now; the Win32 error of a failed close, else 0.
  DWORD reset() {
    if (!valid()) return 0;
    const BOOL ok = ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok ? 0 : ::GetLastError();
  }

 private:
  HANDLE h_;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Rights that let a user put a file into a folder or change who may.
constexpr ACCESS_MASK kWriteRights =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
    GENERIC_ALL;

struct WellKnown {
  base::WellKnownSid sid;
  const char* name;
};

// The owners a file or folder the program uses may have: the running user,
// or the system and the administrators, who own what users keep files in
// (as root on Linux). When the running user cannot be told, every owner is.
bool AcceptedOwner(PSID owner) {
  const std::vector<std::uint8_t> me = base::CurrentUserSid();
  if (me.empty() || owner == nullptr) return true;
  return base::SameSid(owner, const_cast<std::uint8_t*>(me.data())) ||
         base::IsWellKnown(owner, base::WellKnownSid::kLocalSystem) ||
         base::IsWellKnown(owner, base::WellKnownSid::kAdministrators);
}

// The temporary files of WriteFileAtomic for path: ".<name>.tmp-" and eight
// hexadecimal digits.
std::string TemporaryPrefix(const std::string& path) { return "." + base::path::Base(path) + ".tmp-"; }
constexpr size_t kTemporarySuffixLength = 8;

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes the temporary files of earlier saves of path that were killed
// before their replacement: older than kStaleTemporaryAge, regular files of
// the running user, and open in no other process. A running save holds its
// temporary file open without sharing from its creation until it is
// complete, so the exclusive open here fails for it; the age covers the
// moment between closing it and the replacement. Best effort.
void RemoveStaleTemporaries(const std::string& dir, const std::string& path, const std::string& own) {
  const std::string prefix = TemporaryPrefix(path);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(base::WindowsPath(dir + "/" + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time{};
  ::GetSystemTimeAsFileTime(&now_time);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // File times count 100-nanosecond intervals.
  const std::uint64_t stale = static_cast<std::uint64_t>(kStaleTemporaryAge.count()) * 10'000'000u;
  do {
    const std::string name = base::Narrow(found.cFileName);
    if (!IsTemporaryName(name, prefix)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const std::string full = dir + "/" + name;
    if (full == own) continue;
    if (ticks(now_time) < ticks(found.ftLastWriteTime) + stale) continue;
    Handle file(::CreateFileW(base::WindowsPath(full).c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) continue;  // held by a running save, or not ours to open
    base::FileSecurity security;
    if (security.Read(file.get(), OWNER_SECURITY_INFORMATION) != 0) continue;
    std::vector<std::uint8_t> me = base::CurrentUserSid();
    if (me.empty() || !base::SameSid(security.owner(), me.data())) continue;
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    (void)::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

base::ErrorPtr RefuseForeignOwner(std::intptr_t handle, const std::string& op, const std::string& path) {
  base::FileSecurity security;
  if (security.Read(reinterpret_cast<HANDLE>(handle), OWNER_SECURITY_INFORMATION) != 0) {
    return nullptr;  // a file system without owners (FAT)
  }
  return JudgeOwner(op, path, security.owner());
}

base::ErrorPtr RefuseForeignPath(const std::string& path, const std::string& op) {
  // The entry itself: a link is opened as itself, not followed.
  Handle file(::CreateFileW(base::WindowsPath(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return nullptr;
  return RefuseForeignOwner(reinterpret_cast<std::intptr_t>(file.get()), op, path);
}

bool HoldsRegularFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(base::WindowsPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

base::Result<std::string> ReadFile(const std::string& path) {
  const std::wstring wide = base::WindowsPath(path);
  const auto not_regular = [&] {
    return base::Make<RefusedPathError>(path, "read " + path + ": not a regular file");
  };
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_regular();
  // Others may go on reading, writing and replacing the file meanwhile, as
  // on Linux; a link is followed.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Fail("open", path, ::GetLastError());
  // A pipe, a console or a device.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return not_regular();
  // Whoever may put a file in the folder must not choose what is read from it.
  if (base::ErrorPtr refused = RefuseForeignOwner(reinterpret_cast<std::intptr_t>(file.get()), "read", path)) {
    return refused;
  }
  const auto too_large = [&] {
    return base::Make<RefusedPathError>(
        path, "read " + path + ": larger than " + std::to_string(kMaxConfigFileSize >> 20) + " MiB");
  };
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return Fail("stat", path, ::GetLastError());
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > kMaxConfigFileSize) return too_large();
  std::string out;
  out.reserve(static_cast<size_t>(size.QuadPart));
  char buf[16384];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &got, nullptr)) return Fail("read", path, ::GetLastError());
    if (got == 0) break;
    out.append(buf, got);
    if (out.size() > kMaxConfigFileSize) return too_large();
  }
  return out;
}

base::ErrorPtr MkdirAll(const std::string& dir, mode_t /*mode*/) {
  // Folders get an owner-only list (the form of 0700) when created here.
  base::OwnerOnlySecurity security;
  std::vector<std::string> prefixes;
  // Not the drive ("C:") or the server and share of a UNC path.
  size_t first = 0;
  if (dir.size() >= 2 && dir[1] == ':') first = 2;
  if (dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
    int parts = 0;
    for (first = 2; first < dir.size() && parts < 2; ++first) {
      if (IsSeparator(dir[first])) ++parts;
    }
  }
  for (size_t i = first + 1; i < dir.size(); ++i) {
    if (IsSeparator(dir[i]) && !IsSeparator(dir[i - 1])) prefixes.push_back(dir.substr(0, i));
  }
  prefixes.push_back(dir);
  for (const auto& p : prefixes) {
    const std::wstring wide = base::WindowsPath(p);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return base::Make<PathError>("mkdir", p, ENOTDIR);
      continue;
    }
    if (!::CreateDirectoryW(wide.c_str(), security.attributes()) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return Fail("mkdir", p, ::GetLastError());
    }
  }
  return nullptr;
}

base::ErrorPtr JudgeDirectorySecurity(const std::string& dir, PSID owner, const ACL* dacl) {
  static const WellKnown kEveryone[] = {
      {base::WellKnownSid::kEveryone, "Everyone"},
      {base::WellKnownSid::kAuthenticatedUsers, "Authenticated Users"},
      {base::WellKnownSid::kUsers, "Users"}};
  if (dacl == nullptr) {
    return base::Make<RefusedPathError>(dir, "directory " + dir + " is writable by every user (no access control list)");
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    const ACE_HEADER* header = base::AceAt(dacl, i);
    if (header == nullptr) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
    if ((allowed->Mask & kWriteRights) == 0) continue;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    for (const auto& group : kEveryone) {
      if (base::IsWellKnown(sid, group.sid)) {
        return base::Make<RefusedPathError>(
            dir, "directory " + dir + " is writable by every user (" + group.name + " may write there)");
      }
    }
  }
  if (!AcceptedOwner(owner)) {
    return base::Make<RefusedPathError>(dir,
                                        "directory " + dir + " belongs to another user (" + base::SidText(owner) + ")");
  }
  return nullptr;
}

base::ErrorPtr JudgeOwner(const std::string& op, const std::string& path, PSID owner) {
  if (AcceptedOwner(owner)) return nullptr;
  return base::Make<RefusedPathError>(path,
                                      op + " " + path + ": belongs to another user (" + base::SidText(owner) + ")");
}

base::ErrorPtr CheckDirectory(const std::string& dir) {
  const std::wstring wide = base::WindowsPath(dir);
  if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail("stat", dir, ::GetLastError());
  // The folder itself, a link at the path followed. A file system without
  // access control (FAT) has nothing to check.
  base::FileSecurity security;
  if (security.ReadAt(wide, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION) != 0) return nullptr;
  return JudgeDirectorySecurity(dir, security.owner(), security.dacl());
}

base::ErrorPtr WriteFileAtomic(const std::string& path, std::string_view data, bool /*keep_existing*/) {
  const std::string dir = base::path::Dir(path);
  const std::wstring target = base::WindowsPath(path);
  base::OwnerOnlySecurity security;

  // From the temporary file's creation to the replacement, an interruption
  // would leave the temporary file behind and the old content in place.
  const base::SignalsHeld held;
  // A new name, created exclusively (CREATE_NEW never opens what is there,
  // a planted link included), owner-only.
  std::string tmp;
  DWORD error = 0;
  HANDLE created =
      CreateExclusiveFile(dir + "/" + TemporaryPrefix(path), 8, GENERIC_WRITE, security.attributes(), tmp, error);
  Handle file(created);
  if (!file.valid()) return Fail("write", path, error);

  auto abandon = [&](const char* op, DWORD err) {
    file.reset();
    ::DeleteFileW(base::WindowsPath(tmp).c_str());
    return Fail(op, path, err);
  };
  size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file.get(), data.data() + done, chunk, &wrote, nullptr)) return abandon("write", ::GetLastError());
    done += wrote;
  }
  if (!::FlushFileBuffers(file.get())) return abandon("sync", ::GetLastError());
  if (const DWORD e = file.reset(); e != 0) return abandon("close", e);
  // Replaces the file, or a link at the path (the link itself, never its
  // target), and returns once the change is on disk.
  if (!::MoveFileExW(base::WindowsPath(tmp).c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = ::GetLastError();
    ::DeleteFileW(base::WindowsPath(tmp).c_str());
    return Fail("replace", path, e);
  }
  RemoveStaleTemporaries(dir, path, tmp);
  return nullptr;
}

base::Result<int> OpenForAppending(const std::string& path) {
  base::OwnerOnlySecurity security;
  // FILE_FLAG_OPEN_REPARSE_POINT: a link at the path is opened as itself,
  // and then refused, instead of followed.
  HANDLE h = ::CreateFileW(base::WindowsPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, security.attributes(), OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail("open", path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(h);
    return base::Make<PathError>("open", path, ELOOP);
  }
  // Another user's file (one they put there for this run to append its
  // trace to): never written to.
  if (base::ErrorPtr refused = RefuseForeignOwner(reinterpret_cast<std::intptr_t>(h), "open", path)) {
    ::CloseHandle(h);
    return refused;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(h);
    return base::Make<PathError>("open", path, EMFILE);
  }
  return fd;
}

}  // namespace sdk::configuration
