/*
 * Gives a plug-in its view of the host by forwarding most queries to one shared configuration
 * store, with a few answers taken from the environment or the plug-in's own store. Store failures
 * travel through a relay that HostStore installs when it opens the store. Until Take names a
 * handler, the relay keeps them; afterwards it passes them on. InitPluginContext makes that
 * handler a gate, which holds the first failure until RequireConfiguration is called and then
 * throws it as FatalConfigError. A context from createPluginContext has no gate.
 */
#include "sdk/plugin/plugin_context.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "base/path.h"
#include "sdk/ceruvex/env.h"
#include "sdk/configuration/config_helpers/config_helpers.h"
#include "sdk/configuration/core_config/repository.h"
#include "sdk/configuration/file_io.h"

namespace sdk::plugin {
namespace {

// The parts are views into the caller's text, which must outlive them. Empty parts are kept:
// "1..2" gives "1", "" and "2", and an empty text gives one empty part.
std::vector<std::string_view> SplitDots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t dot = s.find('.');
    parts.push_back(s.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// A signed decimal integer; 0 for anything else (empty, not a number, out of range).
int64_t PartValue(std::string_view s) {
  // std::from_chars accepts a leading minus but no plus, so the plus is removed by hand. Without
  // the second check "+-5" would be read as -5.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return 0;
  }
  int64_t v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer must reach the end of the part, so "1-beta" counts as 0, not 1.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0;
  return v;
}

// The Cloud Foundry half of the store seen through the plug-in's eyes.
class cfContext final : public CFContext {
 public:
  cfContext(core_config::CFConfig& cf, UAATokenRefresher refresh) : cf_(cf), refresh_(std::move(refresh)) {}

  std::string APIEndpoint() override { return cf_.APIEndpoint(); }
  std::string APIVersion() override { return cf_.APIVersion(); }
  models::OrganizationFields CurrentOrganization() override { return cf_.CurrentOrganization(); }
  models::SpaceFields CurrentSpace() override { return cf_.CurrentSpace(); }
  std::string DopplerEndpoint() override { return cf_.DopplerEndpoint(); }
  bool HasAPIEndpoint() override { return cf_.HasAPIEndpoint(); }
  bool HasTargetedOrganization() override { return cf_.HasTargetedOrganization(); }
  bool HasTargetedSpace() override { return cf_.HasTargetedSpace(); }
  bool IsLoggedIn() override { return cf_.IsLoggedIn(); }
  base::Result<std::string> RefreshUAAToken() override { return refresh_(cf_); }
  std::string UAAEndpoint() override { return cf_.UAAEndpoint(); }
  std::string UAARefreshToken() override { return cf_.UAARefreshToken(); }
  std::string UAAToken() override { return cf_.UAAToken(); }
  std::string UserEmail() override { return cf_.UserEmail(); }
  std::string UserGUID() override { return cf_.UserGUID(); }
  std::string Username() override { return cf_.Username(); }

 private:
  // A reference into the store, not a copy; pluginContext keeps the store alive through its own
  // shared pointer.
  core_config::CFConfig& cf_;
  UAATokenRefresher refresh_;
};

// The store's error handler of a context made by InitPluginContext: holds
// the first failure until the configuration is required, then raises it;
// once required, raises every failure at once.
class ConfigErrorGate {
 public:
  void Report(const base::ErrorPtr& err) {
    // FatalConfigHandler throws, so nothing below runs once the configuration is required. Before
    // that, only the first failure is kept and later ones are dropped.
    if (required_) FatalConfigHandler(err);
    if (!held_) held_ = err;
  }
  // With folder_may_be_missing, a held failure to make the folder (and the
  // other half's same failure, still to come) stays held: there is no file.
  void Require(bool folder_may_be_missing) {
    const auto* path = base::As<configuration::PathError>(held_);
    // Returns with required_ still false, so the gate goes on holding. A later call without
    // folder_may_be_missing would still raise this failure.
    if (folder_may_be_missing && path != nullptr && path->Op() == "mkdir") return;
    // Set before the throw below, so that failures reported after a caught exception are raised at
    // once.
    required_ = true;
    // The exchange empties held_ before throwing, so a second call does not raise the same failure
    // again.
    if (held_) FatalConfigHandler(std::exchange(held_, nullptr));
  }

 private:
  bool required_ = false;
  base::ErrorPtr held_;
};

class pluginContext final : public PluginContext {
 public:
  pluginContext(std::string plugin_path, std::shared_ptr<core_config::ReadWriter> store, IAMTokenRefresher refresh_iam,
                UAATokenRefresher refresh_uaa, std::shared_ptr<ConfigErrorGate> gate = nullptr)
      : gate_(std::move(gate)),
        store_(std::move(store)),
        cf_config_(store_->CFConfig(), std::move(refresh_uaa)),
        plugin_config_(base::path::Join({plugin_path, "config.json"})),
        plugin_path_(std::move(plugin_path)),
        refresh_iam_(std::move(refresh_iam)) {}

  std::string APIEndpoint() override {
    // A version "0.1.0" differs at its third part (0 < 1) and takes the Cloud Foundry endpoint, as
    // does an empty version, which compares as 0.0.0. "0.10" passes, because its second part is 10
    // > 1.
    if (compareVersion(store_->SDKVersion(), "0.1.1") >= 0) return store_->APIEndpoint();
    return cf_config_.APIEndpoint();
  }
  CFContext& CF() override { return cf_config_; }
  std::string CFEEEnvID() override { return store_->CFEEEnvID(); }
  std::string CLIName() override { return ceruvex::EnvCLIName.Get(); }
  std::string CloudName() override { return store_->CloudName(); }
  std::string CloudType() override { return store_->CloudType(); }
  std::string ColorEnabled() override {
    // The host setting is passed as a callable, so EnvWins can leave the store unread when the
    // environment decides.
    return ceruvex::EnvWins(ceruvex::EnvColor, [this] { return store_->ColorEnabled(); });
  }
  std::string CommandNamespace() override { return ceruvex::EnvPluginNamespace.Get(); }
  std::string ConsoleEndpoint() override { return store_->ConsoleEndpoint(); }
  models::Account CurrentAccount() override { return store_->CurrentAccount(); }
  models::Region CurrentRegion() override { return store_->CurrentRegion(); }
  models::ResourceGroup CurrentResourceGroup() override { return store_->CurrentResourceGroup(); }
  int64_t HTTPTimeout() override { return store_->HTTPTimeout(); }
  // Asks this class's APIEndpoint(), not the store, so the answer follows the same
  // version-dependent choice of source.
  bool HasAPIEndpoint() override { return !APIEndpoint().empty(); }
  bool HasTargetedAccount() override { return store_->HasTargetedAccount(); }
  bool HasTargetedCF() override { return store_->HasTargetedCF(); }
  bool HasTargetedCFEE() override { return store_->HasTargetedCFEE(); }
  bool HasTargetedPublicCF() override { return store_->HasTargetedPublicCF(); }
  bool HasTargetedRegion() override { return store_->HasTargetedRegion(); }
  bool HasTargetedResourceGroup() override { return store_->HasTargetedResourceGroup(); }
  std::string IAMEndpoint() override { return store_->IAMEndpoint(); }
  std::string IAMRefreshToken() override { return store_->IAMRefreshToken(); }
  std::string IAMToken() override { return store_->IAMToken(); }
  std::string IMSAccountID() override { return store_->IMSAccountID(); }
  bool IsLoggedIn() override { return store_->IsLoggedIn(); }
  bool IsLoggedInWithServiceID() override { return store_->IsLoggedInWithServiceID(); }
  bool IsSSLDisabled() override { return store_->IsSSLDisabled(); }
  std::string Locale() override { return store_->Locale(); }
  plugin::PluginConfig& PluginConfig() override { return plugin_config_; }
  std::string PluginDirectory() override { return plugin_path_; }
  // The refresher works on the same store that IAMToken() reads, so later queries see what it
  // writes there.
  base::Result<std::string> RefreshIAMToken() override { return refresh_iam_(*store_); }
  std::string Trace() override {
    return ceruvex::EnvWins(ceruvex::EnvTrace, [this] { return store_->Trace(); });
  }
  std::string UserEmail() override { return store_->UserEmail(); }
  // The setting records the opt-out, hence the negation.
  bool VersionCheckEnabled() override { return !store_->CheckCLIVersionDisabled(); }
  void RequireConfiguration(bool folder_may_be_missing) override {
    // Without a gate this does nothing, and failures go wherever the store's creator directed
    // them.
    if (gate_) gate_->Require(folder_may_be_missing);
  }

 private:
  // Members are initialised in this order, and two steps depend on it: cf_config_ is built from
  // store_, and plugin_config_ must read the plugin_path parameter before plugin_path_ moves it
  // away.
  std::shared_ptr<ConfigErrorGate> gate_;
  std::shared_ptr<core_config::ReadWriter> store_;
  cfContext cf_config_;
  pluginConfig plugin_config_;
  std::string plugin_path_;
  IAMTokenRefresher refresh_iam_;
};

}  // namespace

// Never returns normally; ConfigErrorGate relies on that. The original error stays available
// through Cause().
void FatalConfigHandler(const base::ErrorPtr& err) {
  throw FatalConfigError(err, "configuration error: " + base::MessageOf(err));
}

void HostStore::Relay::Report(const base::ErrorPtr& err) {
  core_config::ErrorHandler to;
  {
    std::lock_guard lock(mu);
    if (!target) {
      kept.push_back(err);
      return;
    }
    // The handler is copied under the lock but called after its release, so a handler that leads
    // to another report does not deadlock on this non-recursive mutex.
    to = target;
  }
  to(err);
}

// The relay must exist before the store is opened, as failures may be reported from then on. The
// lambda shares ownership of it, so the store can outlive this HostStore.
HostStore::HostStore() : relay_(std::make_shared<Relay>()) {
  store_ = core_config::NewCoreConfig([relay = relay_](const base::ErrorPtr& err) { relay->Report(err); });
}

std::shared_ptr<core_config::ReadWriter> HostStore::Take(core_config::ErrorHandler handler) {
  std::vector<base::ErrorPtr> kept;
  {
    std::lock_guard lock(relay_->mu);
    // Setting the target and taking the kept failures under one lock means that each failure is
    // either replayed below or sent straight to the handler, not both. The swap also keeps a
    // second Take from replaying them.
    relay_->target = handler;
    kept.swap(relay_->kept);
  }
  for (const auto& err : kept) handler(err);
  return store_;
}

std::shared_ptr<PluginContext> InitPluginContext(const std::string& plugin_name) {
  // This object ends with the call; the context keeps the store, and the store's handler keeps the
  // relay.
  HostStore host;
  return InitPluginContext(plugin_name, host);
}

std::shared_ptr<PluginContext> InitPluginContext(const std::string& plugin_name, HostStore& host) {
  // Shared by the store's handler and the context. It is not yet required while Take replays kept
  // failures, so none of them throws here.
  auto gate = std::make_shared<ConfigErrorGate>();
  auto store = host.Take([gate](const base::ErrorPtr& err) { gate->Report(err); });
  return std::make_shared<pluginContext>(config_helpers::PluginDir(plugin_name), std::move(store),
                                         DefaultIAMTokenRefresher(), DefaultUAATokenRefresher(), std::move(gate));
}

std::shared_ptr<PluginContext> createPluginContext(const std::string& plugin_path,
                                                   std::shared_ptr<core_config::ReadWriter> store,
                                                   IAMTokenRefresher refresh_iam, UAATokenRefresher refresh_uaa) {
  return std::make_shared<pluginContext>(plugin_path, std::move(store), std::move(refresh_iam), std::move(refresh_uaa));
}

// Numeric comparison puts "0.10.0" above "0.9.9", and padding with zeros makes "1.2" equal to
// "1.2.0". The first differing part decides.
int compareVersion(const std::string& first, const std::string& second) {
  const auto a = SplitDots(first);
  const auto b = SplitDots(second);
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = i < a.size() ? PartValue(a[i]) : 0;
    const int64_t y = i < b.size() ? PartValue(b[i]) : 0;
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

}  // namespace sdk::plugin
