// The filters this component offers. Identifiers never change: jobs store them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tervane::convert {

enum class FilterKind
{
    PngToBmp,
    BmpToPng,
    JpegToBmp,
    TextToDeviceText, // UTF-8, LF -> UTF-16LE with BOM, CR LF
    DeviceTextToText, // the way back
};

struct FilterEntry
{
    const char* Id;
    int Direction;
    FilterKind Kind;
    const char* SrcExt;
    const char* SrcTypeName;
    const char* DstExt;
    const char* DstTypeName;
    bool IsDefault; // the default filter of its source type in its direction
};

std::span<const FilterEntry> AllFilters();

// Identifiers compare without regard to case.
const FilterEntry* FindFilter(std::string_view id);

// ".PNG", ".png" and "png" name the same type.
bool SameExtension(std::string_view a, std::string_view b);

} // namespace tervane::convert
