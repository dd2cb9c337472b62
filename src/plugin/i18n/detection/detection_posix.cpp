/*
 * Takes the locale from the environment variables alone, without another source.
 */
#include "plugin/i18n/detection/detection.h"

namespace plugin::i18n::detection {

std::string SystemLocaleDetector::DetectLocale() const { return FromVariables().value_or(""); }

}  // namespace plugin::i18n::detection
