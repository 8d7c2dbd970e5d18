// Overwrites a secret's bytes in place before its memory is given back, in a way the compiler
// may not leave out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::link {

void Wipe(std::string& text);
void Wipe(std::u16string& text);
void Wipe(std::vector<uint8_t>& bytes);
void Wipe(void* data, std::size_t size);

} // namespace tervane::link
