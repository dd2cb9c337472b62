// A small reader for the host's own flags: "--name value", "--name=value"
// and short forms given by the caller.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"

namespace host {

// allowed maps every accepted spelling ("-a", "--api") to its long name.
base::Result<std::map<std::string, std::string>> ParseFlags(const std::vector<std::string>& args,
                                                            const std::map<std::string, std::string>& allowed);

}  // namespace host
