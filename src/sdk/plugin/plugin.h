// The host's plug-in contract: metadata records with their JSON form, the
// Plugin interface the process entry drives, and the entry decision.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sdk::plugin {

class PluginContext;

struct VersionType {
  int Major = 0;
  int Minor = 0;
  int Build = 0;
  std::string String() const;
};

using Stage = std::string;

struct Flag {
  std::string Name;
  std::string Description;
  bool HasValue = false;
  bool Hidden = false;
};

struct Command {
  std::string Namespace;
  std::string Name;
  std::string Alias;
  std::optional<std::vector<std::string>> Aliases;  // absent: null in JSON
  std::string Description;
  std::string Usage;
  std::vector<Flag> Flags;  // always present
  bool Hidden = false;
  sdk::plugin::Stage Stage;

  std::vector<std::string> NameAndAliases() const;
};

struct Namespace {
  std::string ParentName;
  std::string Name;
  std::optional<std::vector<std::string>> Aliases;
  std::string Description;
  sdk::plugin::Stage Stage;

  std::vector<std::string> NameAndAliases() const;
};

struct PluginMetadata {
  std::string Name;
  std::optional<std::vector<std::string>> Aliases;
  VersionType Version;
  VersionType MinCliVersion;
  std::optional<std::vector<Namespace>> Namespaces;
  std::optional<std::vector<Command>> Commands;
  VersionType SDKVersion;
  bool DelegateBashCompletion = false;

  std::vector<std::string> NameAndAliases() const;
};

// The compact JSON document the host reads: keys in field order, every field
// written, absent lists as null.
std::string EncodeMetadata(const PluginMetadata& m);

// Sets m.SDKVersion to this SDK's version (sdk::ceruvex::Version), as the
// entry does before it encodes a plug-in's record.
void StampSDKVersion(PluginMetadata& m);

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual PluginMetadata GetMetadata() = 0;
  // GetMetadata().Name; a plug-in that knows it without building the whole
  // metadata says so here (a command run needs nothing else of it).
  virtual std::string Name() { return GetMetadata().Name; }
  // The metadata document, byte for byte what EncodeMetadata makes of
  // GetMetadata() with the SDK version stamped, when the plug-in has it ready
  // (encoded when it was built) for its current state; nothing, and the entry
  // encodes the record itself, otherwise. What it refers to outlives the call.
  virtual std::optional<std::string_view> EncodedMetadata() { return std::nullopt; }
  // Runs one command line; returns the process exit status.
  virtual int Run(PluginContext& context, const std::vector<std::string>& args) = 0;
};

class HostStore;

// The process entry: answers the metadata request or runs the command line
// (over host's store, when given, else over one opened here). Returns the
// process exit status.
int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args);
int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args, HostStore& host);

}  // namespace sdk::plugin
