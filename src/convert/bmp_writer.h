// Writes bitmap files that keep every pixel: 24 bits for opaque images, 32 bits with an alpha
// mask otherwise (the stock writer drops the alpha channel).
#pragma once

#include <string>

class QImage;

namespace tervane::convert {

std::string EncodeBmp(const QImage& image);

} // namespace tervane::convert
