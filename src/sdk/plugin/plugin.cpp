#include "sdk/plugin/plugin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/json_writer.h"
#include "sdk/ceruvex/env.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin_context.h"

namespace sdk::plugin {
namespace {

void WriteVersion(base::json::Writer& w, const VersionType& v) {
  w.BeginObject().Key("Major").Int(v.Major).Key("Minor").Int(v.Minor).Key("Build").Int(v.Build).EndObject();
}

void WriteStrings(base::json::Writer& w, const std::optional<std::vector<std::string>>& list) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const auto& s : *list) w.String(s);
  w.EndArray();
}

// Writes all of data to fd, retrying short writes; false on failure.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string VersionType::String() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

std::vector<std::string> Command::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if ((!Aliases || Aliases->empty()) && !Alias.empty()) {
    out.push_back(Alias);
  } else if (Aliases) {
    out.insert(out.end(), Aliases->begin(), Aliases->end());
  }
  return out;
}

std::vector<std::string> Namespace::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if (Aliases) out.insert(out.end(), Aliases->begin(), Aliases->end());
  return out;
}

std::vector<std::string> PluginMetadata::NameAndAliases() const {
  std::vector<std::string> out{Name};
  if (Aliases) out.insert(out.end(), Aliases->begin(), Aliases->end());
  return out;
}

std::string EncodeMetadata(const PluginMetadata& m) {
  base::json::Writer w;
  w.BeginObject();
  w.Key("Name").String(m.Name);
  w.Key("Aliases");
  WriteStrings(w, m.Aliases);
  w.Key("Version");
  WriteVersion(w, m.Version);
  w.Key("MinCliVersion");
  WriteVersion(w, m.MinCliVersion);
  w.Key("Namespaces");
  if (!m.Namespaces) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& ns : *m.Namespaces) {
      w.BeginObject();
      w.Key("ParentName").String(ns.ParentName);
      w.Key("Name").String(ns.Name);
      w.Key("Aliases");
      WriteStrings(w, ns.Aliases);
      w.Key("Description").String(ns.Description);
      w.Key("Stage").String(ns.Stage);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("Commands");
  if (!m.Commands) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& c : *m.Commands) {
      w.BeginObject();
      w.Key("Namespace").String(c.Namespace);
      w.Key("Name").String(c.Name);
      w.Key("Alias").String(c.Alias);
      w.Key("Aliases");
      WriteStrings(w, c.Aliases);
      w.Key("Description").String(c.Description);
      w.Key("Usage").String(c.Usage);
      w.Key("Flags").BeginArray();
      for (const auto& f : c.Flags) {
        w.BeginObject();
        w.Key("Name").String(f.Name);
        w.Key("Description").String(f.Description);
        w.Key("HasValue").Bool(f.HasValue);
        w.Key("Hidden").Bool(f.Hidden);
        w.EndObject();
      }
      w.EndArray();
      w.Key("Hidden").Bool(c.Hidden);
      w.Key("Stage").String(c.Stage);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("SDKVersion");
  WriteVersion(w, m.SDKVersion);
  w.Key("DelegateBashCompletion").Bool(m.DelegateBashCompletion);
  w.EndObject();
  return w.Take();
}

int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args) {
  HostStore host;
  return StartWithArgs(plugin, args, host);
}

int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args, HostStore& host) {
  if (args.size() == 1 && args[0] == "SendMetadata") {
    PluginMetadata m = plugin.GetMetadata();
    m.SDKVersion = {ceruvex::Version.Major, ceruvex::Version.Minor, ceruvex::Version.Build};
    const std::string doc = EncodeMetadata(m);
    // A short or failed write would hand the host half a document: report it.
    if (!WriteAll(STDOUT_FILENO, doc)) {
      const int err = errno;
      std::fprintf(stderr, "ox-cli: could not write the metadata document: %s\n", std::strerror(err));
      return 1;
    }
    return 0;
  }
  // The command run: the context for the plug-in's name, the SDK's texts in
  // the context's locale, then the plug-in runs the command line.
  const std::string name = plugin.Name();
  std::shared_ptr<PluginContext> context = InitPluginContext(name, host);
  i18n::BindT(i18n::Tfunc({context->Locale()}));
  return plugin.Run(*context, args);
}

}  // namespace sdk::plugin
