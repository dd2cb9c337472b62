/*
 * Range checks for a page's numbers, each returning its first failure or null.
 */
#include "models/bodies/paging.h"

namespace models::bodies {

base::ErrorPtr ValidateLimit(std::string_view path, int64_t limit) {
  // An absent limit decodes to 0, so the minimum of 1 catches only negatives: -1 and 101 fail, 100
  // passes.
  if (limit == 0) return nullptr;
  if (auto err = validate::MinimumInt(path, kInBody, limit, 1)) return err;
  return validate::MaximumInt(path, kInBody, limit, 100);
}

base::ErrorPtr ValidateTotalCount(std::string_view path, const std::optional<int64_t>& total_count) {
  if (!total_count) return nullptr;
  return validate::MinimumInt(path, kInBody, *total_count, 0);
}

}  // namespace models::bodies
