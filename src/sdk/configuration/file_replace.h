// A whole-file replacement made ready before its content is known: the new
// file is created and its room reserved on disk first, and written and put
// in place later. A step that must not begin unless its result can be saved
// (spending a single-use refresh token) prepares the replacement first and
// so learns of a full disk or a folder it cannot write while nothing has
// happened yet.
//
// The temporary file is ".<name>.tmp-renew-XXXXXX" in the target's folder.
// Linux form in file_replace_posix.cpp (mkostemp, posix_fallocate, flock),
// Windows form in file_replace_windows.cpp (CREATE_NEW with an owner-only
// access list, the file's allocation size, MoveFileExW).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace sdk::configuration {

class PreparedReplacement {
 public:
  // Creates the temporary file for path in path's folder (exclusively, so
  // never through a link; owner-only; owned by the running user) and
  // reserves on disk the current size of path plus `extra` bytes for it.
  // A PathError ("write <path>: <reason>") when the folder does not take
  // the file or the room cannot be reserved; nothing is left behind then.
  //
  // Temporary files of this kind that no live replacement holds (left by
  // a process that was killed) are removed first. Preparations for the
  // same path must therefore be serialised by the caller (the renewal
  // lock); the ending signals should be held (base::SignalsHeld) for the
  // replacement's whole life, so that an interruption cannot leave the
  // temporary file behind.
  static base::Result<PreparedReplacement> Prepare(const std::string& path, std::uint64_t extra);

  PreparedReplacement(PreparedReplacement&& other) noexcept;
  PreparedReplacement& operator=(PreparedReplacement&& other) noexcept;
  PreparedReplacement(const PreparedReplacement&) = delete;
  PreparedReplacement& operator=(const PreparedReplacement&) = delete;
  // Removes the temporary file unless it was committed.
  ~PreparedReplacement();

  // Writes data into the prepared file, cuts it to data's length, flushes
  // it to disk and renames it over path, so that path holds either the old
  // or the new content at every moment; a link at path is replaced, never
  // written through. The mode is that of WriteFileAtomic with keep_existing
  // (an existing regular file's owner bits, else 0600). Once only: a second
  // call, or one after a failure, fails with EBADF. On failure the
  // temporary file is removed and path is untouched.
  base::ErrorPtr Commit(std::string_view data);

  // The temporary file, empty once committed or abandoned.
  const std::string& TemporaryPath() const { return tmp_; }

 private:
  PreparedReplacement(std::string path, std::string tmp, std::intptr_t handle)
      : path_(std::move(path)), tmp_(std::move(tmp)), handle_(handle) {}
  // Closes and removes the temporary file.
  void Abandon();

  std::string path_;
  std::string tmp_;
  // The open temporary file: a descriptor (Linux) or a HANDLE (Windows); -1 = none.
  std::intptr_t handle_ = -1;
};

}  // namespace sdk::configuration
