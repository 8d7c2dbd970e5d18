// Where the dialogs keep and restore their places: section WinInfo of the program settings file,
// pulled back inside the desktop when a stored place would reach past its right or bottom edge.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

class QWidget;

namespace tervane::storage {
class IniFile;
}

namespace tervane::dialogs {

inline constexpr const char* kWinInfoSection = "WinInfo";

// The desktop the windows are kept on.
QRect DesktopRect();

// The top-left corner that keeps window inside desktop, moving it left or up only.
QPoint PullInside(const QRect& window, const QRect& desktop);

// Reads name.X / name.Y; false (nothing read) when the file holds no place.
bool ReadPlace(const storage::IniFile& settings, const std::string& name, QPoint& place);
bool ReadSize(const storage::IniFile& settings, const std::string& name, QSize& size);
// Writes, swallowing a refused write: a window place is not worth an error on the way out.
void WritePlace(storage::IniFile& settings, const std::string& name, const QPoint& place);
void WriteSize(storage::IniFile& settings, const std::string& name, const QSize& size);

} // namespace tervane::dialogs
