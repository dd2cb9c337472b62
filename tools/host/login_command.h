// `skyloom login --apikey KEY [-a API_ENDPOINT] [--iam-endpoint URL]
// [-r REGION]` and `skyloom logout`.
#pragma once

#include <string>
#include <vector>

namespace host {

int LoginCommand(const std::vector<std::string>& args);
int LogoutCommand(const std::vector<std::string>& args);

}  // namespace host
