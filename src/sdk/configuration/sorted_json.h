// Writing generic JSON values the way configuration files hold them: object
// keys in ascending byte order at every level, numbers written back as they
// were read (integers of any 64-bit size exactly).
#pragma once

#include <string>

#include "base/json_reader.h"
#include "base/json_writer.h"

namespace sdk::configuration {

void WriteSorted(base::json::Writer& w, const base::json::Value& v);

// The value with two spaces of indentation per level and no trailing line break.
std::string MarshalIndentSorted(const base::json::Value& v);

}  // namespace sdk::configuration
