/*
 * Turns numbered message texts into QStrings, filling their %s and %d marks from a list in order.
 */
#include "dialogs/message_text.h"

#include "common/messages.h"

namespace tervane::dialogs {

QString Msg(int number)
{
    return FromUtf8(common::GetStr(number));
}

QString FormatMsg(int number, const QStringList& arguments)
{
    const QString text = Msg(number);
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool placeholder = text[i] == u'%' && i + 1 < text.size() &&
                                 (text[i + 1] == u's' || text[i + 1] == u'd');
        // Inserted text is not scanned again, and marks beyond the last argument stay: "%s of %d"
        // with only "%s" gives "%s of %d".
        if (placeholder && next < arguments.size()) {
            result += arguments[next++];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace tervane::dialogs
