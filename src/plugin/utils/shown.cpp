/*
 * Prepares outside text for the terminal by escaping it, then colouring it where it names an
 * entity.
 */
#include "base/terminal_escape.h"
#include "plugin/utils/utils.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"

namespace plugin::utils {

std::string Shown(const std::string& value) { return base::EscapeForTerminal(value); }

// Escaped first: the colour sequences around it are the program's own.
std::string ShownEntity(const std::string& value) { return sdk::terminal::EntityNameColor(Shown(value)); }

sdk::i18n::Args Who(sdk::plugin::PluginContext& context, const sdk::i18n::Args& identifiers) {
  sdk::i18n::Args args{{"AccountName", ShownEntity(context.CurrentAccount().Name)},
                       {"Username", ShownEntity(context.UserEmail())}};
  // Applied after the two standard entries, so an identifier with the key AccountName or Username
  // replaces that entry.
  for (const auto& [key, value] : identifiers) args[key] = ShownEntity(value);
  return args;
}

}  // namespace plugin::utils
