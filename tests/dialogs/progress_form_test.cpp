// The conversion window with the build's conversion component.
#include "dialogs/progress_form.h"

#include "common/messages.h"
#include "conversion_component.h"
#include "fake_prompts.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace tervane;
using namespace tervane::dialogs;
using namespace tervane::dialogs::test;

// Each test gets its own component, folder, prompts and form from init(), so neither files nor
// recorded messages pass from one test or data row to the next.
class ProgressFormTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<engine::TVarnockControl> m_control;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePrompts> m_prompts;
    // Built from *m_control and *m_prompts, so it is created after them and released before them.
    std::unique_ptr<TProgressForm> m_form;

    std::string Path(const QString& name) const { return m_dir->filePath(name).toStdString(); }

    void WritePicture(const QString& name, const char* format) const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A failed QVERIFY records the failure and returns from this helper only; the calling test
        // goes on.
        QVERIFY(image.save(m_dir->filePath(name), format));
    }

    void WriteBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    // Loads the component once just to see whether it is there. A skip in initTestCase skips the
    // whole class, so init() can use the component without checking it again.
    void initTestCase()
    {
        common::ResourceInit(common::kLanguageEnglish);
        if (!LoadConversionComponent(false))
            QSKIP("the conversion component is not built");
    }

    void init()
    {
        m_control = LoadConversionComponent(false);
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<FakePrompts>();
        m_form = std::make_unique<TProgressForm>(*m_control, *m_prompts);
        QVERIFY(m_form->Init());
    }

    // Releases in the reverse order of init(): the form goes first, while the component and
    // prompts it was built with still exist.
    void cleanup()
    {
        m_form.reset();
        m_prompts.reset();
        m_dir.reset();
        m_control.reset();
    }

    void convertsAndShowsTheFileNames()
    {
        WritePicture(QStringLiteral("a.png"), "PNG");
        WriteBytes(QStringLiteral("a.bmp"), "old"); // replaced
        QVERIFY(m_form->Convert(Path(QStringLiteral("a.png")), Path(QStringLiteral("a.bmp")),
                                kPngToBmp, false));
        // The three bytes written before are no picture and would load as a null image of width 0.
        // A width of 8 shows that the old file was replaced by the converted one.
        QVERIFY(QImage(m_dir->filePath(QStringLiteral("a.bmp"))).width() == 8);
        QCOMPARE(m_form->SourceText(), QStringLiteral("a.png"));
        QCOMPARE(m_form->DestText(), QStringLiteral("-->> (TempDirectory) a.bmp"));
        QCOMPARE(m_form->GaugePercent(), 100);
        QVERIFY(!m_form->isVisible());
        QVERIFY(m_prompts->messages.empty());
    }

    void lossIsANoticeUnlessQuiet_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("messages shown") << false;
        QTest::newRow("quiet") << true;
    }

    // The conversion succeeds in both rows; the quiet flag decides only whether the notice
    // appears.
    void lossIsANoticeUnlessQuiet()
    {
        QFETCH(bool, quiet);
        WritePicture(QStringLiteral("a.jpg"), "JPG");
        QVERIFY(m_form->Convert(Path(QStringLiteral("a.jpg")), Path(QStringLiteral("a.bmp")),
                                kJpgToBmp, quiet));
        if (quiet) {
            QVERIFY(m_prompts->messages.empty());
        } else {
            QCOMPARE(m_prompts->messages.size(), std::size_t{1});
            QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Information"));
            QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Information);
        }
    }

    void failureIsAnErrorUnlessQuiet_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("messages shown") << false;
        QTest::newRow("quiet") << true;
    }

    void failureIsAnErrorUnlessQuiet()
    {
        QFETCH(bool, quiet);
        WriteBytes(QStringLiteral("broken.png"), "not a picture");
        // This form of Convert takes the whole request in one object and reports through it, so
        // the outcome is read from its fields.
        engine::ConversionHandOff handOff;
        handOff.Source = Path(QStringLiteral("broken.png"));
        handOff.Dest = Path(QStringLiteral("broken.bmp"));
        handOff.FilterId = kPngToBmp;
        handOff.QuietMessages = quiet;
        m_form->Convert(handOff);
        // Done has to be set after a failure too, with Succeeded telling the two outcomes apart.
        QVERIFY(handOff.Done.load());
        QVERIFY(!handOff.Succeeded.load());
        // A failed conversion must leave no target file behind.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("broken.bmp"))));
        if (quiet) {
            QVERIFY(m_prompts->messages.empty());
        } else {
            QCOMPARE(m_prompts->messages.size(), std::size_t{1});
            QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Error"));
            QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Error);
        }
    }

    // Before a conversion has run, close() is refused and the window stays up. After one has run,
    // the same call hides it.
    void closingWaitsForTheFirstConversion()
    {
        m_form->show();
        m_form->close();
        QVERIFY(m_form->isVisible());
        WritePicture(QStringLiteral("a.png"), "PNG");
        m_form->Convert(Path(QStringLiteral("a.png")), Path(QStringLiteral("a.bmp")), kPngToBmp,
                        true);
        // Makes sure the window is up again, so that it is the following close() that hides it.
        m_form->show();
        m_form->close();
        QVERIFY(!m_form->isVisible());
    }
};

QTEST_MAIN(ProgressFormTest)
#include "progress_form_test.moc"
