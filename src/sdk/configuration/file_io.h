// File-system primitives of the configuration store: reading a whole file,
// creating a directory with its parents, checking that a directory is safe to
// keep configuration in, replacing a file atomically, and opening a file for
// appending (the trace file). Paths are UTF-8 on every system; the Linux
// forms are in file_io_posix.cpp, the Windows forms (UTF-16 calls, access
// control lists where Linux has modes) in file_io_windows.cpp.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace sdk::configuration {

// A failed file-system operation on a path, with the system's error number.
class PathError : public base::Error {
 public:
  PathError(std::string op, std::string path, int err) : op_(std::move(op)), path_(std::move(path)), errno_(err) {}
  // "<op> <path>: <reason>", for example "open /home/u/.skyloom/config.json: permission denied".
  std::string Message() const override;

  const std::string& Op() const { return op_; }
  const std::string& Path() const { return path_; }
  int Errno() const { return errno_; }
  // Access denied by the file system (EACCES or EPERM).
  bool IsPermission() const;

 private:
  std::string op_;
  std::string path_;
  int errno_;
};

bool IsPermissionError(const base::ErrorPtr& err);

// A file or directory the store will not use, left exactly as it is: a
// configuration file that is not a regular file, is too large or belongs to
// another user, or a directory that another user can change.
class RefusedPathError : public base::Error {
 public:
  RefusedPathError(std::string path, std::string message)
      : path_(std::move(path)), message_(std::move(message)) {}
  // Names the path and says why, for example
  // "read /home/u/.skyloom/config.json: not a regular file".
  std::string Message() const override { return message_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string message_;
};

// The largest configuration file ReadFile takes. The files hold a login and
// a few settings; a file this large is no configuration written by a host.
inline constexpr size_t kMaxConfigFileSize = size_t{16} << 20;

// The whole content of a regular file of at most kMaxConfigFileSize bytes
// that belongs to the running user or to root (on Windows: the running user,
// the system or the administrators). A symbolic link is followed. Anything
// else (a FIFO, which is never waited on, a device, a socket, a directory), a
// larger file and another user's file are refused with a RefusedPathError
// before a byte is read: "read <path>: belongs to another user (uid 1001)".
base::Result<std::string> ReadFile(const std::string& path);

// The owner check of ReadFile for a file opened by the caller (a descriptor
// on Linux, a HANDLE on Windows): a RefusedPathError "<op> <path>: belongs
// to another user (...)" when the file is neither the running user's nor
// root's (the system's or the administrators'), else nothing. A file whose
// owner cannot be read passes.
base::ErrorPtr RefuseForeignOwner(std::intptr_t handle, const std::string& op, const std::string& path);

// The same check by name, for a file the caller does not open: the entry at
// path itself (a link is not followed). A missing path, or one whose status
// cannot be read, passes.
base::ErrorPtr RefuseForeignPath(const std::string& path, const std::string& op);

// Whether the entry at path itself (a link is not followed) is a regular file.
bool HoldsRegularFile(const std::string& path);

// Creates dir and every missing parent with the given mode.
base::ErrorPtr MkdirAll(const std::string& dir, mode_t mode);

// Refuses (RefusedPathError) a directory that every user may write to, or
// that belongs to a user other than the running one or root: whoever can
// write there can replace the files in it or plant links among them. A
// group-writable directory is accepted (with a group per user, that is the
// usual mode). A status failure is returned as a PathError.
base::ErrorPtr CheckDirectory(const std::string& dir);

// Replaces the file at path with data so that at every moment the path holds
// either the old or the new content: the data goes to a new temporary file
// in the same directory (created exclusively, so never through a link,
// owner-only), is flushed to disk and is renamed over the path. A symbolic
// link at path is replaced by the file, never written through. The result
// belongs to the running user and is readable and writable by its owner at
// most: 0600 for a new file; with keep_existing, an existing regular file's
// owner bits are kept (0644 becomes 0600, 0400 stays 0400); without it, 0600
// whatever the old file was.
//
// A save killed between creating its temporary file and the rename leaves
// that file (".<name>.tmp-XXXXXX", with the new content) behind. Each save
// removes such files of its own naming beside path once they are older than
// kStaleTemporaryAge and no running save holds them (Linux: a save holds a
// lock on its temporary file until the rename; Windows: a save's temporary
// file cannot be opened by others while it writes it).
base::ErrorPtr WriteFileAtomic(const std::string& path, std::string_view data, bool keep_existing = true);

// How old a temporary file of WriteFileAtomic must be before another save
// takes it for one left by a killed save.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Opens path for appending, creating it owner-only when missing, never
// through a symbolic link at the path itself (in a directory others can
// write to, a link would send the writes into a file of the link maker's
// choice). The result is a descriptor for terminal::FdWriter; a PathError
// ("open <path>: <reason>") when it cannot be opened, and a RefusedPathError
// ("open <path>: belongs to another user (...)") for an existing file of
// another user, which is never written to.
base::Result<int> OpenForAppending(const std::string& path);

}  // namespace sdk::configuration
