// How the dialogs look on a desktop: titles shown whole beside the title bar's buttons, and
// buttons without icons even under a style that puts icons on standard buttons.
#include "common/messages.h"
#include "dialogs/dialog_look.h"
#include "dialogs/dialog_prompts.h"
#include "every_dialog.h"
#include "look_checks.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace tervane;
using namespace tervane::dialogs;
using namespace tervane::dialogs::test;

namespace {

// Shows the dialogs listed in kDialogs, and the message boxes of the two prompt classes, then
// measures them: widths against LeastTitleWidth, buttons against ButtonsWithIcons. The style
// installed before the first test stays for the whole run, so the icon tests have something to
// suppress. The title test repeats each dialog per language, as a translation changes how wide a
// title is. Translator and message language are global state, so they are put back after each row.
struct Language
{
    const char* Name;
    QString Translation;
    int MessageLanguage;
};

const Language kLanguages[] = {
    {"English", QStringLiteral(":/i18n/tervane_dialogs_en.qm"), common::kLanguageEnglish},
    {"Japanese", QStringLiteral(":/i18n/tervane_dialogs_ja.qm"), common::kLanguageJapanese},
};

} // namespace

class DialogLookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. QApplication takes ownership of the style, so nothing here
    // deletes it.
    void initTestCase() { QApplication::setStyle(new IconsOnButtonsStyle); }
    // Runs after each data row too, so a row that used Japanese messages doesn't leak them into
    // the next test.
    void cleanup() { common::ResourceInit(common::kLanguageEnglish); }

    // Crosses 2 languages with 10 dialogs, which gives 20 rows with names such as "Japanese wait
    // window".
    void titlesFitTheirWindows_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<int>("messageLanguage");
        QTest::addColumn<QString>("dialog");
        for (const Language& language : kLanguages) {
            for (const QString& dialog : kDialogs)
                QTest::addRow("%s %s", language.Name, qPrintable(dialog))
                    << language.Translation << language.MessageLanguage << dialog;
        }
    }

    void titlesFitTheirWindows()
    {
        QFETCH(QString, translation);
        QFETCH(int, messageLanguage);
        QFETCH(QString, dialog);
        // Message texts and Qt translations are switched separately, and both before the dialog is
        // built, because a text fetched in a constructor would otherwise still be in the previous
        // language.
        common::ResourceInit(messageLanguage);
        QTranslator translator;
        QVERIFY2(translator.load(translation), qPrintable(translation));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // A failing QVERIFY returns from the function at once, so the removal hangs on scope exit.
        // Locals die in reverse order: the window first, then the services, then this guard, and
        // the translator last.
        const auto removeTranslator =
            qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

        // Declared before the window so that it outlives the dialog built on it.
        DialogServices services;
        const std::unique_ptr<QWidget> window = MakeDialog(dialog, services);
        QVERIFY2(window != nullptr, qPrintable(dialog));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int least = LeastTitleWidth(window->windowTitle());
        // The minimum width is the stronger check: it keeps the title whole even after the user
        // shrinks the window.
        QVERIFY2(window->minimumWidth() >= least,
                 qPrintable(QStringLiteral("%1: minimum %2, title needs %3")
                                .arg(window->windowTitle())
                                .arg(window->minimumWidth())
                                .arg(least)));
        QVERIFY(window->width() >= least);
    }

    // One row per dialog; no translator is installed for these.
    void noDialogButtonHasAnIcon_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const QString& dialog : kDialogs)
            QTest::newRow(qPrintable(dialog)) << dialog;
    }

    void noDialogButtonHasAnIcon()
    {
        QFETCH(QString, dialog);
        DialogServices services;
        const std::unique_ptr<QWidget> window = MakeDialog(dialog, services);
        QVERIFY2(window != nullptr, qPrintable(dialog));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The list is kept rather than just a yes or no, so a failure prints which entries were
        // found.
        const QStringList withIcons = ButtonsWithIcons(*window);
        QVERIFY2(withIcons.isEmpty(), qPrintable(withIcons.join(u", ")));
    }

    void aButtonBoxUnderAnIconStyleShowsNoIcons()
    {
        // Guards the check: the style does put icons on a plain button box.
        QDialogButtonBox plain(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(!ButtonsWithIcons(plain).isEmpty());

        QDialog dialog;
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        // Called when the box already exists but before the dialog is shown; the button added
        // further down covers the other case, one that arrives later.
        KeepDialogLook(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(ButtonsWithIcons(dialog).isEmpty());
        buttons->addButton(QDialogButtonBox::Help);
        // Lets events posted by the new button be handled before the second look, as an icon could
        // be set or cleared in response to them.
        QCoreApplication::processEvents();
        QVERIFY(ButtonsWithIcons(dialog).isEmpty());
    }

    // The title is still empty when KeepDialogLook is called, so the minimum width has to follow
    // the later title change.
    void aTitleThatChangesStillFits()
    {
        QDialog dialog;
        KeepDialogLook(dialog);
        dialog.setWindowTitle(QStringLiteral("A rather long title for a small dialog"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.minimumWidth() >= LeastTitleWidth(dialog.windowTitle()));
        QVERIFY(dialog.width() >= dialog.minimumWidth());
    }

    // The text is the single letter "x", so the content alone asks for little width and the title
    // has to be what widens the box.
    void messageBoxesFitTheirTitlesWithoutButtonIcons()
    {
        QtDialogPrompts prompts;
        LookAtModalWindow(
            [&prompts] {
                prompts.Message(nullptr, QStringLiteral("Error"), QStringLiteral("x"),
                                PromptIcon::Error, PromptButtons::Ok);
            },
            [](QWidget& box) {
                QCOMPARE(box.windowTitle(), QStringLiteral("Error"));
                QVERIFY2(box.width() >= LeastTitleWidth(box.windowTitle()),
                         qPrintable(QString::number(box.width())));
                QVERIFY(ButtonsWithIcons(box).isEmpty());
            });
        QtRequestAdminBoxes adminBoxes;
        // ShowError takes no caption, so the box is measured against whatever title it carries.
        LookAtModalWindow([&adminBoxes] { adminBoxes.ShowError(nullptr, QStringLiteral("x")); },
                          [](QWidget& box) {
                              QVERIFY2(box.width() >= LeastTitleWidth(box.windowTitle()),
                                       qPrintable(QString::number(box.width())));
                              QVERIFY(ButtonsWithIcons(box).isEmpty());
                          });
    }
};

QTEST_MAIN(DialogLookTest)
#include "dialog_look_test.moc"
