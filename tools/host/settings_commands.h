// `skyloom config --locale X | --trace X | --color true|false |
// --http-timeout N` (several at once are fine).
#pragma once

#include <string>
#include <vector>

namespace host {

int ConfigCommand(const std::vector<std::string>& args);

}  // namespace host
