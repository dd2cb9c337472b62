// What both halves of the store share: the record, its persistor, the lazy
// load (once per half and process, under whichever lock the first operation
// took), the reader/writer lock, and the two kinds of save.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "base/json_reader.h"
#include "sdk/configuration/core_config/interfaces.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/persistor.h"

namespace sdk::core_config {

template <class Data>
class ConfigHalf {
 public:
  ConfigHalf(const ConfigHalf&) = delete;
  ConfigHalf& operator=(const ConfigHalf&) = delete;
  virtual ~ConfigHalf() = default;

 protected:
  ConfigHalf(std::shared_ptr<configuration::Persistor> persistor, ErrorHandler handler, Data data = Data{})
      : data_(std::move(data)), persistor_(std::move(persistor)), handler_(std::move(handler)) {}

  // Runs read over the loaded record under the shared lock.
  template <class F>
  auto Read(F&& read) {
    std::shared_lock lock(mu_);
    EnsureLoaded();
    return read(static_cast<const Data&>(data_));
  }

  // Ordinary save: applies change, then writes exactly the record's keys; the
  // preserved map becomes the record as saved.
  template <class F>
  void Write(F&& change) {
    std::unique_lock lock(mu_);
    EnsureLoaded();
    change(data_);
    BeforeOrdinarySave(data_);
    if (auto bytes = data_.Marshal()) data_.raw.Unmarshal(*bytes);
    Store(data_);
  }

  // Token save: sets the field and the same key of the preserved map, then
  // writes the preserved map back, every other key as it was.
  void WriteToken(std::string Data::*field, const std::string& key, const std::string& value) {
    std::unique_lock lock(mu_);
    EnsureLoaded();
    data_.*field = value;
    data_.raw.SetString(key, value);
    Store(data_.raw);
  }

  // Sets the field and the same key of the preserved map; nothing is written.
  void KeepToken(std::string Data::*field, const std::string& key, const std::string& value) {
    std::unique_lock lock(mu_);
    EnsureLoaded();
    data_.*field = value;
    data_.raw.SetString(key, value);
  }

  void ReportFailure(const base::ErrorPtr& err) { Report(err); }

  configuration::Persistor& persistor() { return *persistor_; }

  // Hook of the host half: stamps the SDK version.
  virtual void BeforeOrdinarySave(Data&) {}

 private:
  void EnsureLoaded() {
    bool ran = false;
    base::ErrorPtr err;
    std::call_once(loaded_, [&] {
      ran = true;
      bool recovered = false;
      err = persistor_->Load(data_, &recovered);
      // A file replaced from the record: the preserved map never holds less.
      if (recovered) {
        if (auto bytes = data_.Marshal()) data_.raw.Unmarshal(*bytes);
      }
      // A file that could not be read, or was refused (nested too deeply, not
      // a regular file, too large, in a directory others can change), is
      // never overwritten afterwards.
      if (configuration::IsPermissionError(err) || base::Is<base::json::TooDeepError>(err) ||
          base::Is<configuration::RefusedPathError>(err)) {
        unreadable_ = err;
      }
    });
    if (ran && err) Report(err);
  }

  void Store(configuration::DataInterface& what) {
    if (unreadable_) {
      Report(unreadable_);
      return;
    }
    if (auto err = persistor_->Save(what)) Report(err);
  }

  void Report(const base::ErrorPtr& err) {
    if (handler_) handler_(err);
  }

 protected:
  Data data_;

 private:
  std::shared_ptr<configuration::Persistor> persistor_;
  ErrorHandler handler_;
  std::once_flag loaded_;
  std::shared_mutex mu_;
  base::ErrorPtr unreadable_;
};

}  // namespace sdk::core_config
