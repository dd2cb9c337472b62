#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/owner_only_windows.h"
#include "base/path.h"
#include "base/wide_windows.h"
#include "sdk/configuration/file_calls.h"
#include "sdk/configuration/file_calls_windows.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_replace.h"

namespace sdk::configuration {
namespace {

base::ErrorPtr Fail(const char* op, const std::string& path, DWORD error) {
  return SystemPathError(op, path, error);
}

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string TemporaryPrefix(const std::string& path) { return "." + base::path::Base(path) + ".tmp-renew-"; }

// Removes the temporary files of earlier preparations for path that a
// killed process left. A live replacement keeps its file open without
// sharing its deletion, so deleting it fails, and it stays.
void RemoveStaleReplacements(const std::string& dir, const std::string& prefix) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = base::WindowsPath(dir + "/" + prefix + "*");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    ::DeleteFileW(base::WindowsPath(dir + "/" + base::Narrow(found.cFileName)).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Errors that say the file system has no allocation call, not that the
// room is missing.
bool NotSupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool WriteAll(HANDLE file, const char* data, std::uint64_t size, DWORD& error) {
  std::uint64_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(size - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, data + done, chunk, &wrote, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    done += wrote;
  }
  return true;
}

bool Seek(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

// Reserves room bytes for the file: its allocation size where the file
// system takes one (clusters kept while the handle is open), else zeros
// written out and the file cut back to empty.
DWORD Reserve(HANDLE file, std::uint64_t room) {
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(room);
  if (::SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation)) return 0;
  const DWORD error = ::GetLastError();
  if (!NotSupported(error)) return error;
  const std::vector<char> zeros(64 * 1024, 0);
  std::uint64_t done = 0;
  while (done < room) {
    const std::uint64_t chunk = std::min<std::uint64_t>(room - done, zeros.size());
    DWORD failure = 0;
    if (!WriteAll(file, zeros.data(), chunk, failure)) return failure;
    done += chunk;
  }
  if (!::FlushFileBuffers(file)) return ::GetLastError();
  if (!Seek(file, 0)) return ::GetLastError();
  return 0;
}

}  // namespace

base::Result<PreparedReplacement> PreparedReplacement::Prepare(const std::string& path, std::uint64_t extra) {
  const std::string dir = base::path::Dir(path);
  const std::string prefix = TemporaryPrefix(path);
  RemoveStaleReplacements(dir, prefix);

  base::OwnerOnlySecurity security;
  std::string tmp;
  DWORD error = 0;
  // Not shared at all: nobody else opens, writes or deletes it while held.
  HANDLE created = CreateExclusiveFile(dir + "/" + prefix, 6, GENERIC_READ | GENERIC_WRITE, security.attributes(),
                                       tmp, error);
  if (created == INVALID_HANDLE_VALUE) return Fail("write", path, error);
  PreparedReplacement prepared(path, tmp, reinterpret_cast<std::intptr_t>(created));

  std::uint64_t room = extra;
  WIN32_FILE_ATTRIBUTE_DATA now{};
  if (::GetFileAttributesExW(base::WindowsPath(path).c_str(), GetFileExInfoStandard, &now) &&
      (now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    room += (static_cast<std::uint64_t>(now.nFileSizeHigh) << 32) | now.nFileSizeLow;
  }
  if (room > 0) {
    if (const DWORD failure = Reserve(created, room); failure != 0) {
      prepared.Abandon();
      return Fail("write", path, failure);
    }
  }
  return prepared;
}

void PreparedReplacement::Abandon() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  if (!tmp_.empty()) ::DeleteFileW(base::WindowsPath(tmp_).c_str());
  tmp_.clear();
}

base::ErrorPtr PreparedReplacement::Commit(std::string_view data) {
  if (handle_ == -1) return base::Make<PathError>("write", path_, EBADF);
  HANDLE file = AsHandle(handle_);
  auto fail = [&](const char* op, DWORD error) {
    Abandon();
    return Fail(op, path_, error);
  };
  if (!Seek(file, 0)) return fail("write", ::GetLastError());
  DWORD error = 0;
  if (!WriteAll(file, data.data(), data.size(), error)) return fail("write", error);
  // Cut back to the content: the end moves to here, the room beyond it is
  // given back.
  if (!::SetEndOfFile(file)) return fail("write", ::GetLastError());
  if (!::FlushFileBuffers(file)) return fail("sync", ::GetLastError());
  handle_ = -1;
  if (!::CloseHandle(file)) return fail("close", ::GetLastError());
  // Replaces the file, or a link at the path (the link itself, never its
  // target), and returns once the change is on disk.
  if (!::MoveFileExW(base::WindowsPath(tmp_).c_str(), base::WindowsPath(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail("replace", ::GetLastError());
  }
  tmp_.clear();
  return nullptr;
}

}  // namespace sdk::configuration
