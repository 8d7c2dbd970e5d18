// PC folders the job editor's tests name: they exist, inside a temporary folder of the test, so
// that the editor's offer to create a missing folder never reaches the real file system.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace tervane::dialogs::test {

inline QString HomeQ(const char* rel)
{
    static const QTemporaryDir home;
    static const bool made = [] {
        for (const char* folder : {"docs", "other", "two"})
            QDir(home.path()).mkpath(QString::fromLatin1(folder));
        return true;
    }();
    (void)made;
    return home.path() + u'/' + QString::fromUtf8(rel);
}

inline std::string HomeStd(const char* rel)
{
    return HomeQ(rel).toStdString();
}

} // namespace tervane::dialogs::test
