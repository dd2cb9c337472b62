// The column and row labels of the location views, translated once with the
// plug-in's translation function at their first use (after start-up has
// bound it).
#pragma once

#include <string>

namespace plugin::commands::locations {

struct Labels {
  std::string locationName;
  std::string locationType;
  std::string billingLocation;
  std::string localName;
  std::string localType;
};

const Labels& LocationLabels();

}  // namespace plugin::commands::locations
