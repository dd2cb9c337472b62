/*
 * Keeps a plug-in's settings as a map of JSON values, read from its file on first use and written
 * back after each change. A typed getter fetches a copy of the value through Get and hands it to
 * Convert, which applies one of the to... functions and falls back to the default. Set and Erase
 * change the map and then save it. The map is guarded by mu_, shared for reading and exclusive for
 * changing, and each access calls EnsureLoaded under that lock before it touches the data.
 */
#include "sdk/plugin/plugin_config.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/json_writer.h"
#include "sdk/configuration/sorted_json.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin_context.h"

namespace sdk::plugin {
namespace {

using T = Value::value_t;

using base::AsciiEqualFold;
using base::AsciiLower;

// Whether the underscores of a number literal only ever separate digits (or
// follow a base prefix), as number literals allow them.
bool UnderscoreOK(std::string_view s) {
  // Holds the kind of the last character: "^" for the start, "0" for a digit or base prefix, "_"
  // for an underscore, "!" for anything else.
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (AsciiLower(s[1]) == 'b' || AsciiLower(s[1]) == 'o' || AsciiLower(s[1]) == 'x')) {
    i = 2;
    // The prefix counts as a digit, so "0x_1F" is accepted while "_1" is not.
    saw = '0';
    hex = AsciiLower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    const char c = AsciiLower(s[i]);
    if ((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      // An underscore needs a digit or prefix just before it, which refuses "1__0".
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    // After an underscore only a digit may follow, which refuses "1_.5"; the final return refuses
    // a trailing one, as in "1_".
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

std::string WithoutUnderscores(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '_') out += c;
  }
  return out;
}

// A signed 64-bit integer literal with its base taken from a prefix: "0x"
// hexadecimal, "0o" or a leading "0" octal, "0b" binary, else decimal.
std::optional<int64_t> ParseInteger(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // Keeps the sign and prefix for UnderscoreOK, which needs the prefix to accept an underscore
  // right after it.
  const std::string_view literal = s;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    switch (AsciiLower(s[1])) {
      case 'x': base = 16, s.remove_prefix(2); break;
      case 'o': base = 8, s.remove_prefix(2); break;
      case 'b': base = 2, s.remove_prefix(2); break;
      // A leading zero stays among the digits and selects octal: "010" gives 8, and "08" fails
      // because 8 is no octal digit. A lone "0" is too short for this branch and is read as
      // decimal.
      default: base = 8; break;
    }
  }
  std::string digits(s);
  if (digits.find('_') != std::string::npos) {
    if (!UnderscoreOK(literal)) return std::nullopt;
    digits = WithoutUnderscores(digits);
  }
  if (digits.empty()) return std::nullopt;
  // Parsed without a sign because the magnitude of the smallest int64_t, 9223372036854775808, does
  // not fit a positive int64_t. An unsigned std::from_chars also takes no sign, so "--5" fails.
  uint64_t magnitude = 0;
  const auto* end = digits.data() + digits.size();
  const auto res = std::from_chars(digits.data(), end, magnitude, base);
  // Reading must reach the end of the digits, so "12abc" is refused instead of giving 12.
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (!negative) {
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMaxPositive + 1) return std::nullopt;
  // This magnitude cannot be cast to int64_t and then negated without overflow, so the smallest
  // value is returned directly.
  if (magnitude == kMaxPositive + 1) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(magnitude);
}

// A floating-point literal: decimal with an optional exponent, hexadecimal
// with a "p" exponent, or "inf", "infinity", "nan" in any letter case, each
// with an optional sign. A value beyond the double range fails.
std::optional<double> ParseFloat(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = s;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (AsciiEqualFold(body, "inf") || AsciiEqualFold(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (AsciiEqualFold(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Refuses a second sign, since std::from_chars would itself accept a minus here and "+-1" would
  // pass.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;

  std::string text(body);
  if (text.find('_') != std::string::npos) {
    if (!UnderscoreOK(s)) return std::nullopt;
    text = WithoutUnderscores(text);
  }
  auto fmt = std::chars_format::general;
  std::string_view digits = text;
  if (digits.size() >= 2 && digits[0] == '0' && AsciiLower(digits[1]) == 'x') {
    // std::from_chars expects hexadecimal digits without "0x", so the prefix is removed and the
    // format set instead. "0x1p4" gives 16, while "0x10" has no exponent and fails.
    digits.remove_prefix(2);
    if (digits.find_first_of("pP") == std::string_view::npos) return std::nullopt;
    fmt = std::chars_format::hex;
  }
  for (char c : digits) {
    // Only digits, the point, exponents and signs after them; no "inf" or "nan" inside.
    const char l = AsciiLower(c);
    // Lets "p" through for decimal text too; the check that all characters were consumed refuses
    // it there.
    const bool ok = (l >= '0' && l <= '9') || l == '.' || l == 'e' || l == 'p' || l == '+' || l == '-' ||
                    (fmt == std::chars_format::hex && l >= 'a' && l <= 'f');
    if (!ok) return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  double v = 0;
  const auto* end = digits.data() + digits.size();
  const auto res = std::from_chars(digits.data(), end, v, fmt);
  // An out-of-range result is an error too, so "1e400" gives nothing rather than infinity.
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  return negative ? -v : v;
}

// Shortest decimal form without exponent: 1.5 -> "1.5", 100 -> "100".
std::string FormatFixed(double v) {
  // Fixed notation writes out every zero, and the largest double takes 309 digits, hence the large
  // buffer.
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

// Converts all elements or none: one that fails makes the whole list fail. A null element becomes
// R{} when null_as_empty_text is set and is a failure otherwise. With toString and the flag set,
// ["a", null, 3] gives "a", "", "3"; with toInt and no flag, [1, null] gives nothing.
template <class R, class F>
std::optional<std::vector<R>> toSlice(const Value& v, F convert_element, bool null_as_empty_text) {
  if (!v.is_array()) return std::nullopt;
  std::vector<R> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    if (e.is_null()) {
      if (!null_as_empty_text) return std::nullopt;
      out.push_back(R{});
      continue;
    }
    auto c = convert_element(e);
    if (!c) return std::nullopt;
    out.push_back(std::move(*c));
  }
  return out;
}

// Scalars become text and null becomes "", so {"a": 1, "b": null} gives "1" and "". A nested
// object or array fails the whole map.
std::optional<std::map<std::string, std::string>> toMapStringMapString(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.value().is_null()) {
      out[it.key()] = "";
      continue;
    }
    auto s = toString(it.value());
    if (!s) return std::nullopt;
    out[it.key()] = std::move(*s);
  }
  return out;
}

// The shared shape of every typed getter: null gives the default without
// error; a value that does not convert gives the default with the error.
template <class R, class F>
GetResult<R> Convert(const std::string& key, const Value& stored, R def, const char* expected, F convert) {
  // Get returns null for a missing key as well, so a missing key and a stored null both end here,
  // without an error.
  if (stored.is_null()) return {std::move(def), nullptr};
  std::optional<R> c = convert(stored);
  // The error carries the stored value, from which its message names the type that was found.
  if (!c) return {std::move(def), base::Make<PluginConfigInvalidTypeError>(key, expected, stored)};
  return {std::move(*c), nullptr};
}

}  // namespace

// The names appear in error messages. The three number kinds share one name because the
// distinction between them is internal to the JSON library.
std::string TypeNameOf(const Value& v) {
  switch (v.type()) {
    case T::null: return "<nil>";
    case T::boolean: return "bool";
    case T::string: return "string";
    case T::array: return "[]interface {}";
    case T::object: return "map[string]interface {}";
    case T::number_integer:
    case T::number_unsigned:
    case T::number_float: return "float64";
    default: return "interface {}";
  }
}

std::string PluginConfigInvalidTypeError::Message() const {
  return "plugin config: invalid type of value for key '" + Key + "', expected type " + ExpectedType + ", but got " +
         TypeNameOf(Value);
}

// Numbers and booleans convert as well as strings: 100 gives "100" and true gives "true". Null,
// arrays and objects give nothing; callers that accept null deal with it beforehand.
std::optional<std::string> toString(const Value& v) {
  switch (v.type()) {
    case T::string: return v.get<std::string>();
    case T::boolean: return v.get<bool>() ? "true" : "false";
    case T::number_integer: return std::to_string(v.get<int64_t>());
    case T::number_unsigned: return std::to_string(v.get<uint64_t>());
    case T::number_float: return FormatFixed(v.get<double>());
    default: return std::nullopt;
  }
}

// Accepts booleans and these exact spellings only. The string "1" is true, but the number 1 does
// not convert, and neither does "tRUE".
std::optional<bool> toBool(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (!v.is_string()) return std::nullopt;
  const auto& s = v.get_ref<const std::string&>();
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") return false;
  return std::nullopt;
}

// A JSON number loses its fraction, -3.9 giving -3, but a string must be an integer literal: "3.9"
// fails and "0x10" gives 16. Booleans do not convert.
std::optional<int64_t> toInt(const Value& v) {
  switch (v.type()) {
    case T::number_integer: return v.get<int64_t>();
    case T::number_unsigned: {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    case T::number_float: {
      // Truncated toward zero; a number outside the integer range has no integer value.
      const double d = std::trunc(v.get<double>());
      // The upper bound is exclusive because 2^63 is exact as a double while the largest int64_t
      // is not. The negated form also catches NaN, which fails both comparisons. A cast outside
      // this range would be undefined.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    case T::string: return ParseInteger(v.get_ref<const std::string&>());
    default: return std::nullopt;
  }
}

// Integers beyond 2^53 may be rounded, since a double cannot hold all of them.
std::optional<double> toFloat(const Value& v) {
  switch (v.type()) {
    case T::number_integer: return static_cast<double>(v.get<int64_t>());
    case T::number_unsigned: return static_cast<double>(v.get<uint64_t>());
    case T::number_float: return v.get<double>();
    case T::string: return ParseFloat(v.get_ref<const std::string&>());
    default: return std::nullopt;
  }
}

// pluginConfig

base::Result<std::string> pluginConfig::Data::Marshal() {
  base::json::Writer w("  ");
  w.BeginObject();
  for (const auto& [k, v] : pd) {
    w.Key(k);
    configuration::WriteSorted(w, v);
  }
  w.EndObject();
  return w.Take();
}

// Replaces the map as a whole and merges nothing. A document that is null empties it; one that
// does not parse or is no object leaves it as it was.
base::ErrorPtr pluginConfig::Data::Unmarshal(std::string_view bytes) {
  auto doc = base::json::Parse(bytes);
  if (!doc) return doc.error();
  if (doc->is_null()) {
    pd.clear();
    return nullptr;
  }
  if (!doc->is_object()) return base::MakeError("json: cannot unmarshal " + base::json::TypeName(*doc) + " into a map");
  // Filled aside and moved in at the end, so pd changes in one step.
  std::map<std::string, Value> fresh;
  for (auto it = doc->begin(); it != doc->end(); ++it) fresh[it.key()] = it.value();
  pd = std::move(fresh);
  return nullptr;
}

// Only stores the path; the file is read by the first access.
pluginConfig::pluginConfig(std::string path) : persistor_(std::move(path)) {}

// Must be called with mu_ held. Several readers can arrive together under the shared lock, so
// call_once lets one of them load while the others wait until data_ is filled.
void pluginConfig::EnsureLoaded() {
  bool ran = false;
  base::ErrorPtr err;
  std::call_once(loaded_, [&] {
    ran = true;
    err = persistor_.Load(data_);
  });
  // Thrown after call_once has returned, because an exception leaving the lambda would keep the
  // flag unset and make the next call load again. Only the call that ran the load throws.
  if (ran && err) throw FatalConfigError(err, err->Message());
}

// Expects the caller to hold mu_ exclusively, as Set and Erase do; it takes no lock itself.
base::ErrorPtr pluginConfig::Save() {
  if (auto err = persistor_.Save(data_)) {
    return base::MakeError(i18n::T("Unable to save plugin config: ") + err->Message());
  }
  return nullptr;
}

// Returns a copy, so callers can convert the value after the lock is gone and a later Set does not
// affect it.
Value pluginConfig::Get(const std::string& key) {
  std::shared_lock lock(mu_);
  EnsureLoaded();
  const auto it = data_.pd.find(key);
  return it == data_.pd.end() ? Value() : it->second;
}

// A key that holds null counts as not existing, in line with the defaults of the getters.
bool pluginConfig::Exists(const std::string& key) { return !Get(key).is_null(); }

Value pluginConfig::GetWithDefault(const std::string& key, const Value& def) {
  Value v = Get(key);
  return v.is_null() ? def : v;
}

// The lock is held until the save ends, so saves do not overlap. Get must not be called in here,
// as it would lock mu_ again on the same thread. The map changes first, so a returned error
// concerns the file while the new value is already in memory.
base::ErrorPtr pluginConfig::Set(const std::string& key, const Value& value) {
  std::unique_lock lock(mu_);
  EnsureLoaded();
  data_.pd[key] = value;
  return Save();
}

// Erasing a missing key changes nothing in the map, but the file is still saved.
base::ErrorPtr pluginConfig::Erase(const std::string& key) {
  std::unique_lock lock(mu_);
  EnsureLoaded();
  data_.pd.erase(key);
  return Save();
}

GetResult<bool> pluginConfig::GetBool(const std::string& key) { return GetBoolWithDefault(key, false); }
GetResult<bool> pluginConfig::GetBoolWithDefault(const std::string& key, bool def) {
  // Get has released the lock by the time Convert runs; the conversion works on the copy.
  return Convert<bool>(key, Get(key), def, "bool", toBool);
}

GetResult<double> pluginConfig::GetFloat(const std::string& key) { return GetFloatWithDefault(key, 0); }
GetResult<double> pluginConfig::GetFloatWithDefault(const std::string& key, double def) {
  return Convert<double>(key, Get(key), def, "float", toFloat);
}
GetResult<std::vector<double>> pluginConfig::GetFloatSlice(const std::string& key) {
  return Convert<std::vector<double>>(key, Get(key), {}, "[]float64",
                                      [](const Value& v) { return toSlice<double>(v, toFloat, false); });
}

GetResult<int64_t> pluginConfig::GetInt(const std::string& key) { return GetIntWithDefault(key, 0); }
GetResult<int64_t> pluginConfig::GetIntWithDefault(const std::string& key, int64_t def) {
  return Convert<int64_t>(key, Get(key), def, "int", toInt);
}
// Each element follows the rules of toInt, so [1, "0x10", 2.7] gives 1, 16, 2. A null element is a
// type error for the whole list.
GetResult<std::vector<int64_t>> pluginConfig::GetIntSlice(const std::string& key) {
  return Convert<std::vector<int64_t>>(key, Get(key), {}, "[]int",
                                       [](const Value& v) { return toSlice<int64_t>(v, toInt, false); });
}

GetResult<std::string> pluginConfig::GetString(const std::string& key) { return GetStringWithDefault(key, ""); }
GetResult<std::string> pluginConfig::GetStringWithDefault(const std::string& key, const std::string& def) {
  return Convert<std::string>(key, Get(key), def, "string", toString);
}
// Unlike the number lists, this one accepts null elements and turns them into empty strings.
GetResult<std::vector<std::string>> pluginConfig::GetStringSlice(const std::string& key) {
  return Convert<std::vector<std::string>>(key, Get(key), {}, "[]string",
                                           [](const Value& v) { return toSlice<std::string>(v, toString, true); });
}

GetResult<std::map<std::string, std::string>> pluginConfig::GetStringMapString(const std::string& key) {
  return Convert<std::map<std::string, std::string>>(key, Get(key), {}, "map[string]string", toMapStringMapString);
}

// Checks only that the value is an object; its members are copied unconverted, and nulls stay
// null.
GetResult<std::map<std::string, Value>> pluginConfig::GetStringMap(const std::string& key) {
  return Convert<std::map<std::string, Value>>(
      key, Get(key), {}, "map[string]interface{}", [](const Value& v) -> std::optional<std::map<std::string, Value>> {
        if (!v.is_object()) return std::nullopt;
        std::map<std::string, Value> out;
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = it.value();
        return out;
      });
}

// Elements of mixed types are fine here, as only the outer array is checked.
GetResult<std::vector<Value>> pluginConfig::GetSlice(const std::string& key) {
  return Convert<std::vector<Value>>(key, Get(key), {}, "[]interface{}",
                                     [](const Value& v) -> std::optional<std::vector<Value>> {
                                       if (!v.is_array()) return std::nullopt;
                                       return std::vector<Value>(v.begin(), v.end());
                                     });
}

}  // namespace sdk::plugin
