// What one filter made of its input, before anything is written.
#pragma once

#include <string>
#include <vector>

namespace tervane::convert {

struct ConversionResult
{
    bool Ok = false;
    std::string Bytes;               // the destination file's contents
    std::string Error;               // why the input was refused
    std::vector<std::string> Losses; // what will not come back the same way
};

} // namespace tervane::convert
