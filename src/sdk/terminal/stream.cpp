#include "sdk/terminal/stream.h"

#include <algorithm>
#include <cstring>

namespace sdk::terminal {

const base::ErrorPtr& ErrEOF() {
  static const base::ErrorPtr eof = base::MakeError("EOF");
  return eof;
}

FdWriter::~FdWriter() { Close(); }

base::ErrorPtr FdWriter::Failure() const {
  std::lock_guard<std::mutex> lock(failure_mu_);
  return failure_;
}

base::ErrorPtr BufferedWriter::Write(std::string_view data) {
  if (failed_) return failed_;
  // Room for a block and what tops it up, taken once: grown by doubling,
  // the buffer would be copied into ever larger fresh allocations (those
  // above 128 KiB mapped and unmapped by the allocator).
  if (buf_.capacity() < 2 * block_size_) buf_.reserve(2 * block_size_);
  buf_.append(data);
  if (buf_.size() >= block_size_) return Flush();
  return nullptr;
}

base::ErrorPtr BufferedWriter::Flush() {
  if (failed_ || buf_.empty()) return failed_;
  failed_ = target_->Write(buf_);
  buf_.clear();
  return failed_;
}

base::Result<size_t> StringReader::Read(char* buf, size_t n) {
  if (pos_ >= data_.size()) return ErrEOF();
  const size_t k = std::min(n, data_.size() - pos_);
  std::memcpy(buf, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

}  // namespace sdk::terminal
