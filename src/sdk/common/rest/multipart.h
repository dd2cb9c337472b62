// The multipart/form-data body of a request with file parts: one part per
// file (in field-name order, each field's files in the order given), then
// the plain form fields, between lines of a random boundary.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sdk/common/rest/request.h"

namespace sdk::rest {

struct MultipartBody {
  std::string body;
  std::string content_type;  // "multipart/form-data; boundary=..."
};

base::Result<MultipartBody> buildFormMultipart(const std::map<std::string, std::vector<rest::File>>& files,
                                               const ParamMap& form_params);

// A backslash becomes two, a double quote a backslash and a double quote:
// for names inside the part headers.
std::string quoteEscaper(std::string_view s);

// 60 random hexadecimal digits.
std::string randomBoundary();

}  // namespace sdk::rest
