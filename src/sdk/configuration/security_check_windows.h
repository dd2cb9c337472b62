// The decisions behind CheckDirectory and the owner checks of the file layer
// on Windows, over an owner and an access list as read from the file system
// (file_io_windows.cpp reads them; tests hand them in directly, as Wine's
// file system keeps neither owners nor most access entries). Windows builds
// only.
#pragma once

#include <windows.h>

#include <string>

#include "base/error.h"

namespace sdk::configuration {

// Refuses (RefusedPathError) a folder whose access list lets Everyone,
// Authenticated Users or Users put files in it, a folder without an access
// list, and one that belongs to neither the running user nor the system nor
// the administrators.
base::ErrorPtr JudgeDirectorySecurity(const std::string& dir, PSID owner, const ACL* dacl);

// Refuses (RefusedPathError "<op> <path>: belongs to another user (<SID>)")
// a file whose owner is neither the running user nor the system nor the
// administrators. No owner at all passes.
base::ErrorPtr JudgeOwner(const std::string& op, const std::string& path, PSID owner);

}  // namespace sdk::configuration
