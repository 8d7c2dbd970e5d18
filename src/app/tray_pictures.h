// The program's own pictures: the tray icon in its states and the frames it cycles through
// during a run, the status picture of the main window, the clock before the remaining time and
// the toolbar icons. All are SVG files bundled with the program, so they stay crisp at any
// scale; toolbar icons come from the desktop's icon theme when it has them.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tervane::app {

enum class TrayPicture
{
    Connected,
    NotConnected, // grey
    Countdown,    // yellow
};

inline constexpr int kRunFrameCount = 4;

// The status picture list of the main window's top panel.
enum StatusPictureIndex
{
    kStatusConnected = 0,
    kStatusNotConnected = 1,
    kStatusCountdown = 2,
};
inline constexpr int kStatusPicturePixels = 36;

QIcon TrayIconPicture(TrayPicture picture);
// frame is taken modulo kRunFrameCount.
QIcon RunFramePicture(int frame);
QPixmap StatusPicture(int index, qreal devicePixelRatio);

// The picture the remaining-time label shows before its text, as an HTML image source.
QString RemainingPictureSource();

// Freedesktop icon names with a bundled picture of the same name behind each.
inline constexpr const char* kIconRunAll = "view-refresh";
inline constexpr const char* kIconRunSelected = "media-playback-start";
inline constexpr const char* kIconStop = "process-stop";
inline constexpr const char* kIconOptions = "preferences-system";
inline constexpr const char* kIconAdd = "list-add";
QIcon ToolbarIcon(const char* themeName);

QIcon ProgramIcon();

} // namespace tervane::app
