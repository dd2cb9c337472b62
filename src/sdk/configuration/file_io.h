// File-system primitives of the configuration store: reading a whole file,
// creating a directory with its parents, and replacing a file atomically.
#pragma once

#include <sys/types.h>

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

// The whole content of a file.
base::Result<std::string> ReadFile(const std::string& path);

// Creates dir and every missing parent with the given mode.
base::ErrorPtr MkdirAll(const std::string& dir, mode_t mode);

// Replaces the file at path with data so that at every moment the path holds
// either the old or the new content: the data goes to a temporary file in the
// same directory (created exclusively, owner-only), is flushed to disk and is
// renamed over the path. A new file gets mode 0600; an existing file keeps its
// mode and owner. When path is a symbolic link, the file it points to is
// replaced and the link stays. With keep_existing false the result is 0600
// and owned by the caller whatever the old file was.
base::ErrorPtr WriteFileAtomic(const std::string& path, std::string_view data, bool keep_existing = true);

}  // namespace sdk::configuration
