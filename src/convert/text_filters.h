// Text for the PC (UTF-8, LF line ends) and text for the device (UTF-16LE with a byte order
// mark, CR LF line ends), both ways. Both refuse bytes that are not valid text rather than
// replace them, so a bad file never becomes a garbled one.
#pragma once

#include "convert/conversion_result.h"

#include <string>

namespace tervane::convert {

// UTF-8 (an optional byte order mark is kept as a character) -> UTF-16LE with BOM. Every LF
// not already preceded by CR becomes CR LF.
ConversionResult PcTextToDeviceText(const std::string& utf8);

// UTF-16 with a byte order mark (either order), UTF-8 with or without one, or UTF-16LE without
// one (recognised by its zero bytes) -> UTF-8 without BOM. CR LF becomes LF.
ConversionResult DeviceTextToPcText(const std::string& bytes);

} // namespace tervane::convert
