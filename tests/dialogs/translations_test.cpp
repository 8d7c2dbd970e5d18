// The dialogs' built-in captions are Korean; the English and Japanese translations must cover
// every text a dialog shows, since users read one of those two.
#include "common/messages.h"
#include "every_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

#include <memory>

using namespace tervane;
using namespace tervane::dialogs;
using namespace tervane::dialogs::test;

namespace {

// Builds each dialog under each translation, collects the texts its widgets hold and fails if one
// of them contains a Hangul character. A data row pairs a dialog name with a translation file, and
// the test installs the translator before it makes the dialog, so texts looked up during
// construction are already translated. One more row runs without a translator and expects Korean.
// The translated dialogs are also searched for labels that show a mnemonic but have no buddy.
bool HasHangul(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are the Hangul syllables, the Jamo and the compatibility Jamo. They lie in
        // the basic plane, so one UTF-16 unit is enough and surrogate pairs need no joining.
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) ||
            (u >= 0x3130 && u <= 0x318F))
            return true;
    }
    return false;
}

// A lone '&' marks a mnemonic; "&&" is a literal ampersand.
bool HasMnemonic(QString text)
{
    // The parameter is a copy, so the caller's text stays as it is. "Save && &Close" keeps one '&'
    // after the removal and counts; "Drag && Drop" keeps none and does not.
    return text.remove(QStringLiteral("&&")).contains(u'&');
}

// Every caption a dialog can show: titles, labels, buttons, group titles, tabs, column headers,
// list entries, menu entries and tips; each prefixed with where it is.
QStringList Captions(QWidget& window)
{
    QStringList captions;
    const auto add = [&captions](const QObject* where, const QString& text) {
        // Empty texts add no entry. The arg() call with three texts fills the markers in one pass,
        // so a caption that itself contains "%1" is not expanded again.
        if (!text.isEmpty())
            captions << QStringLiteral("%1 %2: %3")
                            .arg(QString::fromLatin1(where->metaObject()->className()),
                                 where->objectName(), text);
    };
    // findChildren() walks the whole subtree but leaves out the window itself, which is put in
    // front so that its title and tip are read too.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        add(widget, widget->windowTitle());
        add(widget, widget->toolTip());
        // These are separate checks, not an else chain. Parts such as the line edit of an editable
        // combo box are child widgets and get their own turn in the loop.
        if (const auto* label = qobject_cast<QLabel*>(widget))
            add(label, label->text());
        if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button, button->text());
        if (const auto* group = qobject_cast<QGroupBox*>(widget))
            add(group, group->title());
        if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(edit, edit->text());
            add(edit, edit->placeholderText());
        }
        if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(combo, combo->itemText(i));
        }
        if (const auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs, tabs->tabText(i));
        }
        // A view can be without a model, so the pointer is tested before it is used. rowCount()
        // and index() get no parent, so the top-level rows are the ones read.
        if (const auto* view = qobject_cast<QAbstractItemView*>(widget);
            view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int column = 0; column < model.columnCount(); ++column) {
                // The header is read outside the row loop, so an empty list still has its column
                // titles checked.
                add(view, model.headerData(column, Qt::Horizontal).toString());
                for (int row = 0; row < model.rowCount(); ++row)
                    add(view, model.index(row, column).data().toString());
            }
        }
    }
    // Actions are not widgets, so the loop above does not reach them.
    for (const QAction* action : window.findChildren<QAction*>())
        add(action, action->text());
    return captions;
}

// Labels that show a mnemonic must lead somewhere, else the '&' is drawn as it is.
QStringList MnemonicsWithoutBuddy(QWidget& window)
{
    QStringList found;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        // Rich text is left out because there an '&' can begin an entity such as "&amp;" instead
        // of a mnemonic.
        if (label->buddy() == nullptr && !Qt::mightBeRichText(text) && HasMnemonic(text))
            found << text;
    }
    return found;
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, so the message language a row has chosen does not
    // carry over.
    void cleanup() { common::ResourceInit(common::kLanguageEnglish); }

    void noDialogShowsKorean_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<int>("messageLanguage");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("showsKorean");
        const struct
        {
            const char* Name;
            QString Translation;
            int MessageLanguage;
        } languages[] = {
            {"English", QStringLiteral(":/i18n/tervane_dialogs_en.qm"), common::kLanguageEnglish},
            {"Japanese", QStringLiteral(":/i18n/tervane_dialogs_ja.qm"),
             common::kLanguageJapanese},
        };
        // Every name in kDialogs is paired with both languages, so adding a dialog to that list is
        // enough to have it checked in each.
        for (const auto& language : languages) {
            for (const QString& dialog : kDialogs)
                QTest::addRow("%s %s", language.Name, qPrintable(dialog))
                    << language.Translation << language.MessageLanguage << dialog << false;
        }
        // Guards the check itself: it does see the built-in captions.
        QTest::newRow("untranslated job editor shows Korean")
            << QString() << int(common::kLanguageEnglish) << QStringLiteral("job editor") << true;
    }

    void noDialogShowsKorean()
    {
        QFETCH(QString, translation);
        QFETCH(int, messageLanguage);
        QFETCH(QString, dialog);
        QFETCH(bool, showsKorean);
        // Messages and dialog captions come from two sources: ResourceInit() sets the language of
        // the first, the translator that of the second. Both must be in place before MakeDialog().
        common::ResourceInit(messageLanguage);
        QTranslator translator;
        if (!translation.isEmpty()) {
            QVERIFY2(translator.load(translation), qPrintable(translation));
            QVERIFY(QCoreApplication::installTranslator(&translator));
        }
        // Locals are destroyed in reverse order, so the dialog goes first and these services stay
        // alive for as long as it does.
        DialogServices services;
        const std::unique_ptr<QWidget> window = MakeDialog(dialog, services);
        QVERIFY2(window != nullptr, qPrintable(dialog));

        const QStringList captions = Captions(*window);
        // With no captions the search for Korean would pass without having looked at anything.
        QVERIFY(!captions.isEmpty());
        QStringList korean;
        for (const QString& caption : captions) {
            if (HasHangul(caption))
                korean << caption;
        }
        // The captions are already copied into strings. The verdicts below return from the
        // function when they fail, so the translator is taken out first; in the untranslated row
        // none was installed and the call just returns false.
        QCoreApplication::removeTranslator(&translator);
        // The control row ends here, so the built-in captions are not held to the mnemonic rule.
        if (showsKorean) {
            QVERIFY(!korean.isEmpty());
            return;
        }
        QVERIFY2(korean.isEmpty(), qPrintable(korean.join(u'\n')));
        const QStringList stray = MnemonicsWithoutBuddy(*window);
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
