#include "client/transport_settings.h"

#include "sdk/http/trace_logging_transport.h"
#include "sdk/http/transport_limits.h"
#include "sdk/plugin/plugin_context.h"

namespace client {

std::chrono::seconds getTimeout(sdk::plugin::PluginContext& context) {
  return sdk::http::OverallTimeout(context.HTTPTimeout());
}

base::http::TransportOptions transportOptions(sdk::plugin::PluginContext& context) {
  base::http::TransportOptions options = sdk::http::BoundedTransportOptions(context.HTTPTimeout());
  options.verify_certificates = !context.IsSSLDisabled();
  return options;
}

std::shared_ptr<base::http::RoundTripper> newHTTPClient(sdk::plugin::PluginContext& context) {
  return std::make_shared<sdk::http::TraceLoggingTransport>(
      std::make_shared<base::http::Transport>(transportOptions(context)));
}

}  // namespace client
