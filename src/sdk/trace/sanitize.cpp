#include "sdk/trace/sanitize.h"

#include <re2/re2.h>

namespace sdk::trace {
namespace {

struct Patterns {
  RE2 header{R"re((?m)^(Authorization|X-Auth\S*): .*)re"};
  RE2 param{R"re((?i)(password|token|apikey|passcode)=[^&]*(&|$))re"};
  RE2 member{R"re((?i)"([^"]*(password|token|apikey)[^"_]*)":\s*"[^\,]*")re"};
  std::string header_rewrite = std::string("\\1: ") + std::string(privateDataPlaceholder);
  std::string param_rewrite = std::string("\\1=") + std::string(privateDataPlaceholder) + "\\2";
  std::string member_rewrite = std::string("\"\\1\":\"") + std::string(privateDataPlaceholder) + "\"";
};

const Patterns& Compiled() {
  static const Patterns p;
  return p;
}

}  // namespace

std::string Sanitize(std::string_view input) {
  const Patterns& p = Compiled();
  std::string out(input);
  RE2::GlobalReplace(&out, p.header, p.header_rewrite);
  RE2::GlobalReplace(&out, p.param, p.param_rewrite);
  RE2::GlobalReplace(&out, p.member, p.member_rewrite);
  return out;
}

}  // namespace sdk::trace
