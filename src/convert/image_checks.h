// Whole-file checks of image files. The decoders accept a cut-off file and fill the missing
// part with grey or black, so a file is checked for its end before it is decoded.
#pragma once

#include <string>

namespace tervane::convert {

// True when the file is complete; otherwise false with the reason.
bool CheckPngComplete(const std::string& bytes, std::string& reason);
bool CheckJpegComplete(const std::string& bytes, std::string& reason);
bool CheckBmpComplete(const std::string& bytes, std::string& reason);

} // namespace tervane::convert
