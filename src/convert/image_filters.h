// The picture filters: PNG and JPEG on the PC, bitmaps on the device.
#pragma once

#include "convert/conversion_result.h"

#include <string>

namespace tervane::convert {

ConversionResult PngToBmp(const std::string& png);
ConversionResult JpegToBmp(const std::string& jpeg);
ConversionResult BmpToPng(const std::string& bmp);

// True when the image codecs the filters need can be loaded.
bool ImageCodecsAvailable();

} // namespace tervane::convert
