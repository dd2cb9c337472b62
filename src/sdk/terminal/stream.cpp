/*
 * Gathers small writes in memory and passes them to a target writer in blocks, and serves reads
 * from a string. Write and Extend append at size_ once room() has made space; Write and Commit
 * flush when a block is full. A target failure stays in failed_ and stops further output.
 */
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

void BufferedWriter::room(size_t n) {
  if (capacity_ - size_ >= n) return;
  // With 64 KiB blocks the first small write takes 131072 bytes; 60000 held plus 100000 new takes
  // 160000.
  const size_t capacity = std::max(2 * block_size_, size_ + n);
  // Not cleared: only what is written is touched.
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ != 0) std::memcpy(grown.get(), buf_.get(), size_);
  buf_ = std::move(grown);
  capacity_ = capacity;
}

base::ErrorPtr BufferedWriter::Write(std::string_view data) {
  if (failed_) return failed_;
  room(data.size());
  if (!data.empty()) std::memcpy(buf_.get() + size_, data.data(), data.size());
  size_ += data.size();
  if (size_ >= block_size_) return Flush();
  return nullptr;
}

char* BufferedWriter::Extend(size_t n) {
  room(n);
  char* at = buf_.get() + size_;
  size_ += n;
  return at;
}

base::ErrorPtr BufferedWriter::Commit() {
  if (failed_) {
    // Extend does not look at failed_, so its bytes are dropped here or they would pile up.
    size_ = 0;
    return failed_;
  }
  if (size_ >= block_size_) return Flush();
  return nullptr;
}

base::ErrorPtr BufferedWriter::Flush() {
  if (failed_ || size_ == 0) return failed_;
  failed_ = target_->Write(std::string_view(buf_.get(), size_));
  // Emptied on failure too, so a block is never sent twice.
  size_ = 0;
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
