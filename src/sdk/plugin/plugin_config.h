// The plug-in's own key-value store: "config.json" in the plug-in's
// directory, one JSON object, loaded at the first operation and saved whole
// after every change (keys in ascending order, two spaces of indentation).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "sdk/configuration/persistor.h"

namespace sdk::plugin {

using Value = base::json::Value;

// A typed getter's answer: the converted value, or the default together with
// the reason the stored value could not be converted.
template <class T>
struct GetResult {
  T value;
  base::ErrorPtr err;
};

// A stored value that the getter cannot convert to the type it answers in.
class PluginConfigInvalidTypeError : public base::Error {
 public:
  PluginConfigInvalidTypeError(std::string key, std::string expected_type, base::json::Value value)
      : Key(std::move(key)), ExpectedType(std::move(expected_type)), Value(std::move(value)) {}
  // "plugin config: invalid type of value for key '<Key>', expected type
  // <ExpectedType>, but got <type of Value>".
  std::string Message() const override;

  std::string Key;
  std::string ExpectedType;
  base::json::Value Value;
};

// The type names printed for a stored value, as the store's first users
// know them: string, bool, float64 (every JSON number), []interface {},
// map[string]interface {}, and <nil> for null.
std::string TypeNameOf(const Value& v);

class PluginConfig {
 public:
  virtual ~PluginConfig() = default;

  virtual base::ErrorPtr Erase(const std::string& key) = 0;
  virtual bool Exists(const std::string& key) = 0;
  // The stored value; null when the key is absent or holds null.
  virtual Value Get(const std::string& key) = 0;
  virtual GetResult<bool> GetBool(const std::string& key) = 0;
  virtual GetResult<bool> GetBoolWithDefault(const std::string& key, bool def) = 0;
  virtual GetResult<double> GetFloat(const std::string& key) = 0;
  virtual GetResult<std::vector<double>> GetFloatSlice(const std::string& key) = 0;
  virtual GetResult<double> GetFloatWithDefault(const std::string& key, double def) = 0;
  virtual GetResult<int64_t> GetInt(const std::string& key) = 0;
  virtual GetResult<std::vector<int64_t>> GetIntSlice(const std::string& key) = 0;
  virtual GetResult<int64_t> GetIntWithDefault(const std::string& key, int64_t def) = 0;
  virtual GetResult<std::string> GetString(const std::string& key) = 0;
  virtual GetResult<std::map<std::string, Value>> GetStringMap(const std::string& key) = 0;
  virtual GetResult<std::map<std::string, std::string>> GetStringMapString(const std::string& key) = 0;
  virtual GetResult<std::vector<std::string>> GetStringSlice(const std::string& key) = 0;
  virtual GetResult<std::string> GetStringWithDefault(const std::string& key, const std::string& def) = 0;
  virtual Value GetWithDefault(const std::string& key, const Value& def) = 0;
  virtual base::ErrorPtr Set(const std::string& key, const Value& value) = 0;
};

class pluginConfig final : public PluginConfig {
 public:
  // The store over the file at path; nothing is read until the first operation.
  explicit pluginConfig(std::string path);

  base::ErrorPtr Erase(const std::string& key) override;
  bool Exists(const std::string& key) override;
  Value Get(const std::string& key) override;
  GetResult<bool> GetBool(const std::string& key) override;
  GetResult<bool> GetBoolWithDefault(const std::string& key, bool def) override;
  GetResult<double> GetFloat(const std::string& key) override;
  GetResult<std::vector<double>> GetFloatSlice(const std::string& key) override;
  GetResult<double> GetFloatWithDefault(const std::string& key, double def) override;
  GetResult<int64_t> GetInt(const std::string& key) override;
  GetResult<std::vector<int64_t>> GetIntSlice(const std::string& key) override;
  GetResult<int64_t> GetIntWithDefault(const std::string& key, int64_t def) override;
  GetResult<std::string> GetString(const std::string& key) override;
  GetResult<std::map<std::string, Value>> GetStringMap(const std::string& key) override;
  GetResult<std::map<std::string, std::string>> GetStringMapString(const std::string& key) override;
  GetResult<std::vector<std::string>> GetStringSlice(const std::string& key) override;
  GetResult<std::string> GetStringWithDefault(const std::string& key, const std::string& def) override;
  Value GetWithDefault(const std::string& key, const Value& def) override;
  base::ErrorPtr Set(const std::string& key, const Value& value) override;

  // The stored list as it is; expected type "[]interface{}".
  GetResult<std::vector<Value>> GetSlice(const std::string& key);

  // The stored data as one document, in the file's layout.
  class Data : public configuration::DataInterface {
   public:
    base::Result<std::string> Marshal() override;
    base::ErrorPtr Unmarshal(std::string_view bytes) override;
    std::map<std::string, Value> pd;
  };

 private:
  // Loads the file once; a load failure is fatal (FatalConfigError).
  void EnsureLoaded();
  base::ErrorPtr Save();

  std::once_flag loaded_;
  std::shared_mutex mu_;
  Data data_;
  configuration::DiskPersistor persistor_;
};

// The conversion rules of the typed getters, on one stored value (not null).
std::optional<std::string> toString(const Value& v);
std::optional<bool> toBool(const Value& v);
std::optional<int64_t> toInt(const Value& v);
std::optional<double> toFloat(const Value& v);

}  // namespace sdk::plugin
