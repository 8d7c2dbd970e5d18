/*
 * Holds the fixed table of filters and the lookups over it. The table lives as long as the
 * program, so the span and the pointers handed out stay valid and are not to be freed. Identifiers
 * and extensions go through the same comparison, which folds ASCII letters without regard to the
 * locale.
 */
#include "convert/filter_catalog.h"

#include "engine/filter_records.h"

#include <array>

namespace tervane::convert {

namespace {

using engine::kVarnockToDevice;
using engine::kVarnockToPc;

// Each source extension has one default per direction. To the PC, ".txt" has two entries, so the
// one to ".txt" is the default and the one to ".md" is not. An entry holds a single source
// extension, which is why ".jpg" and ".jpeg" have separate identifiers for the same kind.
constexpr std::array kFilters{
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A01}", kVarnockToDevice, FilterKind::PngToBmp,
                ".png", "PNG Image", ".bmp", "Bitmap Image", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A03}", kVarnockToDevice, FilterKind::JpegToBmp,
                ".jpg", "JPEG Image", ".bmp", "Bitmap Image", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A04}", kVarnockToDevice, FilterKind::JpegToBmp,
                ".jpeg", "JPEG Image", ".bmp", "Bitmap Image", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A05}", kVarnockToDevice,
                FilterKind::TextToDeviceText, ".md", "Markdown Document", ".txt",
                "Text Document (UTF-16)", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A07}", kVarnockToDevice,
                FilterKind::TextToDeviceText, ".txt", "Text Document (UTF-8)", ".txt",
                "Text Document (UTF-16)", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A02}", kVarnockToPc, FilterKind::BmpToPng,
                ".bmp", "Bitmap Image", ".png", "PNG Image", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A08}", kVarnockToPc,
                FilterKind::DeviceTextToText, ".txt", "Text Document (UTF-16)", ".txt",
                "Text Document (UTF-8)", true},
    FilterEntry{"{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A06}", kVarnockToPc,
                FilterKind::DeviceTextToText, ".txt", "Text Document (UTF-16)", ".md",
                "Markdown Document", false},
};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameTextNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Drops one leading dot at most, and the view still points into the caller's text.
std::string_view WithoutDot(std::string_view ext)
{
    if (!ext.empty() && ext.front() == '.') {
        ext.remove_prefix(1);
    }
    return ext;
}

} // namespace

std::span<const FilterEntry> AllFilters()
{
    return kFilters;
}

const FilterEntry* FindFilter(std::string_view id)
{
    for (const FilterEntry& filter : kFilters) {
        if (SameTextNoCase(filter.Id, id)) {
            return &filter;
        }
    }
    // An unknown identifier gives null, which the caller has to check.
    return nullptr;
}

bool SameExtension(std::string_view a, std::string_view b)
{
    // Two missing extensions would compare equal, yet they name no type, so "" and "." match
    // nothing. Testing one side is enough, since equal texts are both empty or both not.
    return SameTextNoCase(WithoutDot(a), WithoutDot(b)) && !WithoutDot(a).empty();
}

} // namespace tervane::convert
