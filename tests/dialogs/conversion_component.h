// The build's conversion component, loaded and started for a test, and the identifiers of its
// filters.
#pragma once

#include "engine/varnock_control.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tervane::dialogs::test {

inline constexpr const char* kPngToBmp = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A01}";
inline constexpr const char* kBmpToPng = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A02}";
inline constexpr const char* kJpgToBmp = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A03}";
inline constexpr const char* kMarkdownToText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A05}";
inline constexpr const char* kTextToMarkdown = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A06}";
inline constexpr const char* kPcTextToText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A07}";
inline constexpr const char* kTextToPcText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A08}";

// Null when the component is not built.
inline std::unique_ptr<engine::TVarnockControl> LoadConversionComponent(bool start = true)
{
    const QByteArray binDir = qgetenv("TERVANE_BIN_DIR");
    if (binDir.isEmpty())
        return nullptr;
    auto control = std::make_unique<engine::TVarnockControl>();
    if (!control->Load(engine::VarnockLibraryPath(binDir.toStdString())))
        return nullptr;
    if (start && !control->FilterInit(nullptr))
        return nullptr;
    return control;
}

} // namespace tervane::dialogs::test
