// What every dialog of ours keeps, whatever the style and the window manager:
// - a width that shows its title whole (window managers cut a wider title: "Select Fo...");
// - buttons without icons (styles that put icons on button boxes would mix them with our plain
//   push buttons).
#pragma once

class QString;
class QWidget;

namespace tervane::dialogs {

// The width a window needs to show title whole beside the title bar's icon and buttons.
int TitleWidth(const QString& title);

// Installs the keeper on window (a dialog or message box); it acts again when the title, the
// font, the style or the layout change, and after a message box sizes itself when shown.
void KeepDialogLook(QWidget& window);

} // namespace tervane::dialogs
