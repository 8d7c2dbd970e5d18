// Checks of how a window looks on a desktop, shared by the dialog and program tests.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tervane::dialogs::test {

// What a window manager needs at least to draw a title whole: the title in the bold title-bar
// font beside three buttons of the title bar's height.
inline int LeastTitleWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) +
           3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

// Runs open, which shows a modal window, and hands that window to look before closing it.
inline void LookAtModalWindow(const std::function<void()>& open,
                              const std::function<void(QWidget&)>& look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window != nullptr) {
            look(*window);
            looked = true;
            window->close();
        }
    });
    open();
    QVERIFY(looked);
}

} // namespace tervane::dialogs::test
