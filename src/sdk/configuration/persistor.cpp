#include "sdk/configuration/persistor.h"

#include <optional>

#include "base/json_reader.h"
#include "base/path.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/configuration/file_io.h"

namespace sdk::configuration {

bool DiskPersistor::Exists() { return file_helpers::FileExists(file_path_); }

base::ErrorPtr DiskPersistor::Load(DataInterface& data, bool* recovered) {
  if (recovered != nullptr) *recovered = false;

  std::optional<std::string> damaged;
  const std::string dir = base::path::Dir(file_path_);
  base::ErrorPtr err = MkdirAll(dir, 0700);
  // A directory that someone else can change is not used at all: nothing is
  // read from it and nothing written to it.
  if (!err) err = CheckDirectory(dir);
  if (!err) {
    auto bytes = ReadFile(file_path_);
    if (!bytes) {
      err = bytes.error();
    } else {
      err = data.Unmarshal(*bytes);
      if (!err) return nullptr;
      if (!bytes->empty()) damaged = std::move(bytes.value());
    }
  }
  // Access denied, a refused directory or file (its kind, its size), or a
  // document nested deeper than the reader takes (which may well be valid
  // JSON): the file stays as it is and so does the record.
  if (IsPermissionError(err) || base::Is<RefusedPathError>(err)) return err;
  if (base::Is<base::json::TooDeepError>(err)) {
    return base::Make<base::json::TooDeepError>("read " + file_path_ + ": " + err->Message());
  }

  if (damaged) {
    // The rewrite below replaces the content; keep the user's bytes first.
    const std::string copy = file_path_ + std::string(kDamagedSuffix);
    if (auto e = WriteFileAtomic(copy, *damaged, /*keep_existing=*/false)) {
      return base::MakeError("could not keep a copy of the damaged file " + file_path_ + ": " + e->Message());
    }
  }
  if (recovered != nullptr) *recovered = true;
  return Save(data);
}

base::ErrorPtr DiskPersistor::Save(DataInterface& data) {
  auto bytes = data.Marshal();
  if (!bytes) return bytes.error();
  return WriteFileAtomic(file_path_, *bytes);
}

}  // namespace sdk::configuration
