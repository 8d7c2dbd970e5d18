// Checks of how a window looks on a desktop, shared by the dialog and program tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QPushButton>
#include <QString>
#include <QStringList>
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

// A style that puts icons on standard buttons, as some desktops' styles do.
class IconsOnButtonsStyle final : public QProxyStyle
{
public:
    IconsOnButtonsStyle() : QProxyStyle(QStringLiteral("fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override
    {
        if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The dialog's buttons that show an icon: those of its button boxes and its push buttons.
inline QStringList ButtonsWithIcons(const QWidget& window)
{
    QList<QAbstractButton*> buttons;
    for (const QDialogButtonBox* box : window.findChildren<QDialogButtonBox*>())
        buttons << box->buttons();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!buttons.contains(button))
            buttons << button;
    }
    QStringList found;
    for (const QAbstractButton* button : buttons) {
        if (!button->icon().isNull())
            found << button->text();
    }
    return found;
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
