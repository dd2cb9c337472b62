#include "base/terminal_escape.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/color.h"

namespace plugin::utils {

std::string Shown(const std::string& value) { return base::EscapeForTerminal(value); }

// Escaped first: the colour sequences around it are the program's own.
std::string ShownEntity(const std::string& value) { return sdk::terminal::EntityNameColor(Shown(value)); }

}  // namespace plugin::utils
