#include "sdk/configuration/file_replace.h"

#include <utility>

// What does not depend on the system; Prepare, Commit and Abandon are in
// file_replace_posix.cpp and file_replace_windows.cpp.
namespace sdk::configuration {

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : path_(std::move(other.path_)), tmp_(std::move(other.tmp_)), handle_(other.handle_) {
  other.handle_ = -1;
  other.tmp_.clear();
}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    path_ = std::move(other.path_);
    tmp_ = std::move(other.tmp_);
    handle_ = other.handle_;
    other.handle_ = -1;
    other.tmp_.clear();
  }
  return *this;
}

PreparedReplacement::~PreparedReplacement() { Abandon(); }

}  // namespace sdk::configuration
