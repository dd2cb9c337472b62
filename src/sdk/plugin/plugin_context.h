// The plug-in's view of the host: login state, tokens, account, region,
// endpoints, locale, trace and colour settings, the host's command name and
// namespace, and the plug-in's own store. Built once per process by
// InitPluginContext; each configuration file is read at its first use, and
// once per run when start-up and the context share one HostStore.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "sdk/configuration/core_config/interfaces.h"
#include "sdk/plugin/plugin_config.h"
#include "sdk/plugin/token_refresher.h"

namespace sdk::plugin {

// A configuration failure the plug-in cannot continue from. Inside a command
// action the action guard turns it into a failed run (exit status 1);
// anywhere else the process prints what() on standard error and exits with
// kFatalConfigExitStatus.
class FatalConfigError : public std::runtime_error {
 public:
  FatalConfigError(base::ErrorPtr cause, const std::string& text) : std::runtime_error(text), cause_(std::move(cause)) {}
  const base::ErrorPtr& Cause() const { return cause_; }

 private:
  base::ErrorPtr cause_;
};

inline constexpr int kFatalConfigExitStatus = 2;

// The handler InitPluginContext gives the host store: raises FatalConfigError
// with "configuration error: " followed by the error's message.
void FatalConfigHandler(const base::ErrorPtr& err);

// The Cloud Foundry side of the host, as the plug-in sees it.
class CFContext {
 public:
  virtual ~CFContext() = default;

  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual models::OrganizationFields CurrentOrganization() = 0;
  virtual models::SpaceFields CurrentSpace() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasTargetedOrganization() = 0;
  virtual bool HasTargetedSpace() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual base::Result<std::string> RefreshUAAToken() = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual std::string UAAToken() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
  virtual std::string Username() = 0;
};

class PluginContext {
 public:
  virtual ~PluginContext() = default;

  // The host file's "APIEndpoint" when its "SDKVersion" is 0.1.1 or later,
  // else the Cloud Foundry "Target".
  virtual std::string APIEndpoint() = 0;
  virtual CFContext& CF() = 0;
  virtual std::string CFEEEnvID() = 0;
  // SKYLOOM_CLI, else CERUVEX_CLI; empty when neither is set.
  virtual std::string CLIName() = 0;
  virtual std::string CloudName() = 0;
  virtual std::string CloudType() = 0;
  // SKYLOOM_COLOR / CERUVEX_COLOR when non-empty, else the host setting.
  virtual std::string ColorEnabled() = 0;
  // SKYLOOM_PLUGIN_NAMESPACE / CERUVEX_PLUGIN_NAMESPACE; empty when unset.
  virtual std::string CommandNamespace() = 0;
  virtual std::string ConsoleEndpoint() = 0;
  virtual models::Account CurrentAccount() = 0;
  virtual models::Region CurrentRegion() = 0;
  virtual models::ResourceGroup CurrentResourceGroup() = 0;
  // Seconds, from the host file (the service client applies the environment override).
  virtual int64_t HTTPTimeout() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasTargetedAccount() = 0;
  virtual bool HasTargetedCF() = 0;
  virtual bool HasTargetedCFEE() = 0;
  virtual bool HasTargetedPublicCF() = 0;
  virtual bool HasTargetedRegion() = 0;
  virtual bool HasTargetedResourceGroup() = 0;
  virtual std::string IAMEndpoint() = 0;
  virtual std::string IAMRefreshToken() = 0;
  // Token type, one space, access token.
  virtual std::string IAMToken() = 0;
  virtual std::string IMSAccountID() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool IsLoggedInWithServiceID() = 0;
  virtual bool IsSSLDisabled() = 0;
  virtual std::string Locale() = 0;
  virtual plugin::PluginConfig& PluginConfig() = 0;
  virtual std::string PluginDirectory() = 0;
  // Renews the IAM token and stores it; the new "<type> <access token>" text.
  virtual base::Result<std::string> RefreshIAMToken() = 0;
  // SKYLOOM_TRACE / CERUVEX_TRACE when non-empty, else the host setting.
  virtual std::string Trace() = 0;
  virtual std::string UserEmail() = 0;
  virtual bool VersionCheckEnabled() = 0;

  // Called before a command that needs the login runs. A configuration
  // failure of the store met before that (a folder that cannot be made, a
  // file that cannot be read) raises FatalConfigError now; from here on every
  // failure raises it at once. With folder_may_be_missing, a configuration
  // folder that could not be made is no failure: there is no file, so no
  // login, which the caller then reports. The command-line help, the version
  // and an unknown command never call it, so they work without a usable
  // configuration folder.
  virtual void RequireConfiguration(bool folder_may_be_missing = false) { (void)folder_may_be_missing; }
};

// The host store of one run, opened at start-up over the host's files
// (ConfigFilePath, CFConfigFilePath, resolved now) so that what start-up
// reads (the locale) and what the context reads come from one read of each
// file. Failures the store meets before a context takes it are kept and
// handed to the context's handling when it does, in the order they came.
class HostStore {
 public:
  HostStore();
  core_config::ReadWriter& Store() { return *store_; }

  // The store, its failures from now on (and those kept so far) going to
  // handler.
  std::shared_ptr<core_config::ReadWriter> Take(core_config::ErrorHandler handler);

 private:
  struct Relay {
    std::mutex mu;
    std::vector<base::ErrorPtr> kept;
    core_config::ErrorHandler target;
    void Report(const base::ErrorPtr& err);
  };
  std::shared_ptr<Relay> relay_;
  std::shared_ptr<core_config::ReadWriter> store_;
};

// The context for the named plug-in over the host's configuration files
// (those of host, when given). The store's failures are held until
// RequireConfiguration and raise FatalConfigError (through
// FatalConfigHandler) from then on.
std::shared_ptr<PluginContext> InitPluginContext(const std::string& plugin_name);
std::shared_ptr<PluginContext> InitPluginContext(const std::string& plugin_name, HostStore& host);

// The context over a given store, with the plug-in's own store in
// plugin_path/config.json. Nothing is read from disk here.
std::shared_ptr<PluginContext> createPluginContext(const std::string& plugin_path,
                                                   std::shared_ptr<core_config::ReadWriter> store,
                                                   IAMTokenRefresher refresh_iam = DefaultIAMTokenRefresher(),
                                                   UAATokenRefresher refresh_uaa = DefaultUAATokenRefresher());

// Compares dotted versions part by part as signed integers (a missing or
// non-numeric part counts as 0): -1, 0 or 1.
int compareVersion(const std::string& first, const std::string& second);

}  // namespace sdk::plugin
