// Builds the main window's menus, commands, toolbar, status area and job list.
#pragma once

class QMainWindow;
class QPalette;
class QWidget;

namespace tervane::app {

struct MainFormActions;
struct MainFormWidgets;

void BuildMainFormLayout(QMainWindow& window, MainFormActions& actions, MainFormWidgets& widgets);
// The progress bars' colours for the palette (again when it changes).
void ApplyPaletteColours(const MainFormWidgets& widgets, const QPalette& palette);
// The toolbar buttons with their captions under the icons, or icons only.
void ShowToolbarCaptions(const MainFormActions& actions, QWidget& headPanel, bool show);

} // namespace tervane::app
