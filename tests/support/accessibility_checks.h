// What a screen reader needs of a window: every input named (a label's buddy or an accessible
// name), and every button without a readable caption (a picture, "..") named and explained.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace tervane::test {

inline bool ReadableCaption(const QString& text)
{
    QString plain = text;
    plain.remove(u'&');
    for (const QChar c : plain) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

// One line per widget that fails, naming it.
inline QStringList AccessibilityProblems(QWidget& window)
{
    QSet<const QWidget*> buddies;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr)
            buddies.insert(label->buddy());
    }
    QStringList problems;
    const auto name = [](const QWidget* widget) {
        return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Parts of a composite input (a spin box's edit, a combo box's list) are named by it.
        if (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
            widget->inherits("QComboBoxPrivateContainer") ||
            widget->inherits("QComboBoxListView") || widget->inherits("QHeaderView") ||
            widget->parentWidget()->inherits("QTabBar") ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool input =
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
        if (input && widget->accessibleName().isEmpty() && !buddies.contains(widget))
            problems << name(widget) + QStringLiteral(": no label buddy, no accessible name");
        if (const auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && !ReadableCaption(button->text())) {
            if (button->accessibleName().isEmpty())
                problems << name(widget) + QStringLiteral(": a button without a readable name");
            if (button->toolTip().isEmpty())
                problems << name(widget) + QStringLiteral(": a button without a tooltip");
        }
    }
    return problems;
}

} // namespace tervane::test
