// Loading and saving one JSON configuration file for any record that can
// encode and decode itself, with the recovery rule for missing or damaged
// files.
#pragma once

#include <string>
#include <string_view>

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

// The suffix of the copy kept of a damaged file before it is rewritten.
inline constexpr std::string_view kDamagedSuffix = ".damaged";

class DiskPersistor : public Persistor {
 public:
  explicit DiskPersistor(std::string file_path) : file_path_(std::move(file_path)) {}

  bool Exists() override;
  // Creates the file's directory (0700), checks it (CheckDirectory), reads
  // the file and decodes it. A permission error, a refused directory and a
  // file refused by ReadFile (not a regular file, too large) are returned as
  // they are and nothing is written. Any other
  // failure (missing file, not JSON, wrong types) saves data over the file and
  // returns the result of that save; a non-empty file that did not decode is
  // first kept beside it as "<name>.damaged".
  base::ErrorPtr Load(DataInterface& data, bool* recovered = nullptr) override;
  // Writes data's encoding through a new temporary file and an atomic rename
  // (WriteFileAtomic: owner-only, owned by the running user, a link at the
  // path replaced rather than followed).
  base::ErrorPtr Save(DataInterface& data) override;

  const std::string& Path() const { return file_path_; }

 private:
  std::string file_path_;
};

}  // namespace sdk::configuration
