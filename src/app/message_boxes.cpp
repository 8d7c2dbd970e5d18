/*
 * Implements the message box interface twice: as modal Qt dialogs and as lines on the error stream
 * that return at once. The Qt version turns the requested icon and button set into a QMessageBox,
 * runs it, and maps the pressed button back to a BoxAnswer. Neither version keeps state between
 * calls.
 */
#include "app/message_boxes.h"

#include "dialogs/dialog_look.h"

#include <QApplication>

#include <cstdio>
#include <QMessageBox>

namespace tervane::app {

namespace {

// None, like a value outside the enumeration, leaves the switch and gives no icon.
QMessageBox::Icon ToQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

BoxAnswer QtMessageBoxes::Show(QWidget* parent, const QString& caption, const QString& text,
                               BoxIcon icon, BoxButtons buttons)
{
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::NoButton, parent);
    dialogs::KeepDialogLook(box);
    switch (buttons) {
    case BoxButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // The escape button is what Escape or closing the box counts as pressing.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case BoxButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case BoxButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter now picks No, unlike in the plain YesNo case, which leaves the default to Qt.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    // Cancel has no case of its own: in an OkCancel box it lands here and the button set decides
    // the answer.
    default:
        return buttons == BoxButtons::OkCancel ? BoxAnswer::Cancel : BoxAnswer::No;
    }
}

BoxAnswer StreamMessageBoxes::Show(QWidget*, const QString& caption, const QString& text,
                                   BoxIcon, BoxButtons buttons)
{
    // The temporary byte arrays live until the call ends, so the pointers stay valid.
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

void QtMessageBoxes::Beep()
{
    QApplication::beep();
}

QString ProgramCaption()
{
    return QStringLiteral("Tervane");
}

QString ErrorCaption()
{
    return QStringLiteral("Error");
}

QString WarningCaption()
{
    return QStringLiteral("Warning");
}

} // namespace tervane::app
