#include "sdk/configuration/persistor.h"

#include <cerrno>
#include <optional>
#include <thread>

#include "base/json_reader.h"
#include "base/path.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"

namespace sdk::configuration {
namespace {

bool IsMissing(const base::ErrorPtr& err) {
  const auto* pe = base::As<PathError>(err);
  return pe != nullptr && pe->Errno() == ENOENT;
}

// A document cut short or not JSON at all, as a file caught in the middle of
// an in-place rewrite reads; not one nested too deeply, which no rewrite
// makes, nor a complete document of the wrong shape.
bool DoesNotParse(const base::ErrorPtr& err) {
  return base::Is<base::json::SyntaxError>(err) && !base::Is<base::json::TooDeepError>(err);
}

// Failures that leave the file as it is: access denied, a refused directory
// or file (its kind, its size, its owner), or a document nested deeper than
// the reader takes (which may well be valid JSON).
bool LeavesFileAlone(const base::ErrorPtr& err) {
  return IsPermissionError(err) || base::Is<RefusedPathError>(err) || base::Is<base::json::TooDeepError>(err);
}

}  // namespace

base::Result<std::string> ReadSettledFile(const std::string& path,
                                          const std::vector<std::chrono::milliseconds>& pauses) {
  for (size_t reread = 0;; ++reread) {
    auto bytes = ReadFile(path);
    if (!bytes || reread >= pauses.size()) return bytes;
    // Checked without building it; only what the check leaves open is parsed.
    if (base::json::Validate(*bytes)) return bytes;
    auto doc = base::json::Parse(*bytes);
    if (doc || !DoesNotParse(doc.error())) return bytes;
    std::this_thread::sleep_for(pauses[reread]);
  }
}

bool DiskPersistor::Exists() { return file_helpers::FileExists(file_path_); }

base::ErrorPtr DiskPersistor::Load(DataInterface& data, bool* recovered) {
  if (recovered != nullptr) *recovered = false;

  // The bytes of the latest read, when the file could be read at all.
  std::optional<std::string> last;
  const std::string dir = base::path::Dir(file_path_);
  base::ErrorPtr err = MkdirAll(dir, 0700);
  // A directory that someone else can change is not used at all: nothing is
  // read from it and nothing written to it. Nor is one where another user's
  // lock file would hold up every renewal.
  if (!err) err = CheckDirectory(dir);
  if (!err) err = RefuseForeignPath(LockPathFor(file_path_), "lock");
  for (size_t reread = 0; !err; ++reread) {
    auto bytes = ReadFile(file_path_);
    if (!bytes) {
      err = bytes.error();
      break;
    }
    err = data.Unmarshal(*bytes);
    if (!err) return nullptr;
    last = std::move(bytes.value());
    // The host may be halfway through rewriting the file in place.
    if (!DoesNotParse(err) || reread >= reread_pauses_.size()) break;
    std::this_thread::sleep_for(reread_pauses_[reread]);
    err = nullptr;
  }
  if (base::Is<base::json::TooDeepError>(err)) {
    return base::Make<base::json::TooDeepError>("read " + file_path_ + ": " + err->Message());
  }
  if (LeavesFileAlone(err)) return err;

  if (last) return Repair(data, std::move(*last), recovered);
  // Missing (or its directory could not be made): created from data.
  if (recovered != nullptr) *recovered = true;
  return Save(data);
}

base::ErrorPtr DiskPersistor::Repair(DataInterface& data, std::string last, bool* recovered) {
  // A renewal saving its tokens re-reads the file and replaces it under this
  // lock; a repair outside it could put the defaults over tokens just saved.
  auto lock = FileLock::Acquire(LockPathFor(file_path_), kRepairLockWait);
  if (!lock.ok()) return lock.error();
  for (size_t round = 0;; ++round) {
    auto now = ReadFile(file_path_);
    if (!now) {
      if (!IsMissing(now.error())) return now.error();
      // Removed meanwhile: created afresh, as a missing file is.
      if (recovered != nullptr) *recovered = true;
      return Save(data);
    }
    // Still the bytes that did not decode: nobody is writing it.
    if (*now == last) break;
    // Written meanwhile (by the host, or a run that repaired it first).
    base::ErrorPtr err = data.Unmarshal(*now);
    if (!err) return nullptr;
    if (base::Is<base::json::TooDeepError>(err)) {
      return base::Make<base::json::TooDeepError>("read " + file_path_ + ": " + err->Message());
    }
    if (round >= reread_pauses_.size()) {
      return base::Make<RefusedPathError>(file_path_,
                                          "read " + file_path_ + ": does not decode and keeps changing");
    }
    last = std::move(now.value());
    std::this_thread::sleep_for(reread_pauses_[round]);
  }
  // The rewrite below replaces the content; keep the user's bytes first.
  if (!last.empty()) {
    if (base::ErrorPtr err = KeepDamagedCopy(last)) return err;
  }
  if (recovered != nullptr) *recovered = true;
  return Save(data);
}

base::ErrorPtr DiskPersistor::KeepDamagedCopy(const std::string& bytes) {
  const std::string first = file_path_ + std::string(kDamagedSuffix);
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string copy = n == 1 ? first : first + "." + std::to_string(n);
    // An earlier copy stays; anything else under the name (a link someone
    // planted) is replaced, never written through.
    if (HoldsRegularFile(copy)) continue;
    if (auto e = WriteFileAtomic(copy, bytes, /*keep_existing=*/false)) {
      return base::MakeError("could not keep a copy of the damaged file " + file_path_ + ": " + e->Message());
    }
    return nullptr;
  }
  return base::Make<RefusedPathError>(
      file_path_, "read " + file_path_ + ": does not decode, and the " + std::to_string(kMaxDamagedCopies) +
                      " copies of earlier damage beside it (" + base::path::Base(first) + ", " +
                      base::path::Base(first) + ".2, ...) are kept; move them away to have it replaced");
}

base::ErrorPtr DiskPersistor::Save(DataInterface& data) {
  auto bytes = data.Marshal();
  if (!bytes) return bytes.error();
  return WriteFileAtomic(file_path_, *bytes);
}

}  // namespace sdk::configuration
