// Numbered messages as the dialogs show them.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace tervane::dialogs {

QString Msg(int number);
// The message with each %s or %d replaced by the next argument, in order.
QString FormatMsg(int number, const QStringList& arguments);

inline QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

} // namespace tervane::dialogs
