// What the fuzz targets share: a private scratch folder, writing an input to a file, and the
// check that stops at a broken property.
#pragma once

#include <string>
#include <string_view>

namespace tervane::fuzz {

// A folder of this process, made on first use and removed at exit. Memory-backed where the
// system offers it, since the targets write files at every input.
const std::string& ScratchFolder();
void WriteFile(const std::string& path, std::string_view bytes);
void RemoveFile(const std::string& path);

// Prints what broke and aborts, so that the fuzzer keeps the input.
void Require(bool holds, const char* property);

} // namespace tervane::fuzz
