// One conversion from file to file: read the source, run the filter, write the destination
// through a temporary file that replaces it only when complete.
#pragma once

#include "convert/conversion_events.h"
#include "convert/filter_catalog.h"

#include <string>

namespace tervane::convert {

// True when the destination was written. Every failure raises an error event and leaves the
// destination as it was.
bool RunConversion(const FilterEntry& filter, const std::string& sourcePath,
                   const std::string& destPath, ConversionEvents& events);

} // namespace tervane::convert
