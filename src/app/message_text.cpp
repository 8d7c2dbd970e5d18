/*
 * Turns numbered messages into Qt texts and fills their placeholders; Msg fetches the text,
 * FormatText scans it once, and the two small converters pass UTF-8 both ways.
 */
#include "app/message_text.h"

#include "common/messages.h"

#include <QStringList>

namespace tervane::app {

QString Msg(int number)
{
    return ToQ(common::GetStr(number));
}

QString FormatMsg(int number, const QStringList& arguments)
{
    return FormatText(Msg(number), arguments);
}

QString FormatText(const QString& pattern, const QStringList& arguments)
{
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A placeholder without an argument stays as written: "%s of %d" with the single argument
        // "3" gives "3 of %d". Inserted text is not scanned again.
        if (c == u'%' && i + 1 < pattern.size() &&
            (pattern.at(i + 1) == u's' || pattern.at(i + 1) == u'd') &&
            next < arguments.size()) {
            result += arguments.at(next++);
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}

QString ToQ(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

} // namespace tervane::app
