// UTF-8 <-> UTF-16 at the device API boundary, and the case folding the device's file system
// uses when it compares names.
#pragma once

#include <cstddef>
#include <string>

namespace tervane::devsim {

// Reads a NUL-terminated UTF-16 text of at most maxUnits units before the terminator. False
// for a null pointer, a missing terminator within the limit or an unpaired surrogate.
bool WideToUtf8(const char16_t* text, std::size_t maxUnits, std::string& utf8);

// False for text that is not valid UTF-8.
bool Utf8ToWide(const std::string& utf8, std::u16string& wide);

// Folds letter case for comparisons (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin). Invalid UTF-8 is folded byte by byte.
std::string FoldCase(const std::string& utf8);
// FoldCase(name) == folded, without building the folded name for ASCII names (the common case
// of a folder scan).
bool EqualsFolded(const char* name, const std::string& folded);

// Matches a name against a pattern with '*' and '?' without regard to case. "*.*" and "*"
// match every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);
bool HasWildcard(const std::string& text);

} // namespace tervane::devsim
