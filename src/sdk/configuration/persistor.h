// Loading and saving one JSON configuration file for any record that can
// encode and decode itself, with the recovery rule for missing or damaged
// files.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sdk::configuration {

// A record that encodes itself to and decodes itself from file content.
class DataInterface {
 public:
  virtual ~DataInterface() = default;
  virtual base::Result<std::string> Marshal() = 0;
  virtual base::ErrorPtr Unmarshal(std::string_view bytes) = 0;
};

class Persistor {
 public:
  virtual ~Persistor() = default;
  virtual bool Exists() = 0;
  // Loads the file into data. When recovered is given, it is set to whether
  // the load fell back to saving data over a missing or damaged file.
  virtual base::ErrorPtr Load(DataInterface& data, bool* recovered = nullptr) = 0;
  virtual base::ErrorPtr Save(DataInterface& data) = 0;
};

// The suffix of the copy kept of a damaged file before it is rewritten. The
// first copy is "<name>.damaged"; later damages keep theirs beside it as
// "<name>.damaged.2" up to kMaxDamagedCopies, and no copy is ever replaced.
inline constexpr std::string_view kDamagedSuffix = ".damaged";
inline constexpr int kMaxDamagedCopies = 5;

// The pauses before each further read of a file that does not parse: a host
// that rewrites its file in place (truncate, then write) is given that long
// to finish before the file counts as damaged.
inline const std::vector<std::chrono::milliseconds>& DefaultRereadPauses() {
  static const std::vector<std::chrono::milliseconds> pauses{std::chrono::milliseconds(50),
                                                             std::chrono::milliseconds(150),
                                                             std::chrono::milliseconds(300)};
  return pauses;
}

// ReadFile for a step that rewrites the file from what it reads (the token
// save): content that does not parse as JSON (empty included) is read again
// after each pause, so that a host's in-place rewrite is met finished; the
// bytes of the first read that parses, else of the last.
base::Result<std::string> ReadSettledFile(const std::string& path,
                                          const std::vector<std::chrono::milliseconds>& pauses = DefaultRereadPauses());

// How long a repair waits for the lock that token renewals take.
inline constexpr std::chrono::seconds kRepairLockWait{30};

class DiskPersistor : public Persistor {
 public:
  explicit DiskPersistor(std::string file_path,
                         std::vector<std::chrono::milliseconds> reread_pauses = DefaultRereadPauses())
      : file_path_(std::move(file_path)), reread_pauses_(std::move(reread_pauses)) {}

  bool Exists() override;
  // Creates the file's directory (0700), checks it (CheckDirectory) and the
  // lock file beside the file (LockPathFor: refused when it is another
  // user's), reads the file and decodes it. A permission error, a refused
  // directory and a file refused by ReadFile (not a regular file, too large,
  // another user's) are returned as they are and nothing is written.
  //
  // A file that does not parse (empty included) is read again after each of
  // the reread pauses; the first read that decodes is the file's content.
  // A missing file is saved from data. A file still damaged after the
  // rereads (or complete but of the wrong shape) is repaired under the lock
  // beside it, the one token renewals take: read once more there, and
  // replaced only when its bytes are still those of the previous read (a
  // file that changed meanwhile is decoded afresh instead). A non-empty
  // damaged file is first kept in the next free "<name>.damaged" slot; with
  // every slot taken, the file is refused (RefusedPathError) and left alone.
  // Any other failure (the lock, the rewrite) is returned as it is.
  base::ErrorPtr Load(DataInterface& data, bool* recovered = nullptr) override;
  // Writes data's encoding through a new temporary file and an atomic rename
  // (WriteFileAtomic: owner-only, owned by the running user, a link at the
  // path replaced rather than followed).
  base::ErrorPtr Save(DataInterface& data) override;

  const std::string& Path() const { return file_path_; }

 private:
  // The repair of a file whose latest read gave the bytes `last`.
  base::ErrorPtr Repair(DataInterface& data, std::string last, bool* recovered);
  // Keeps bytes in the next free damaged-copy slot.
  base::ErrorPtr KeepDamagedCopy(const std::string& bytes);

  std::string file_path_;
  std::vector<std::chrono::milliseconds> reread_pauses_;
};

}  // namespace sdk::configuration
