// Window managers cut a title that is wider than its window ("Select Fo..."): every dialog of
// ours stays at least as wide as its title needs.
#pragma once

class QString;
class QWidget;

namespace tervane::dialogs {

// The width a window needs to show title whole beside the title bar's icon and buttons.
int TitleWidth(const QString& title);

// Keeps window at least TitleWidth(its title) wide (never wider than the desktop), also when the
// title or the font changes, its layout asks again, or it sizes itself when shown (message boxes).
void KeepTitleWhole(QWidget& window);

} // namespace tervane::dialogs
