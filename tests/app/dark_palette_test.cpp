// The main window under a dark desktop theme: every colour of the status area, the shutdown
// offer, the progress bars and the error-log link comes from the palette and stays readable.
#include "app/html_item_delegate.h"
#include "app/status_look.h"
#include "app_test_support.h"
#include "controls/stream_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <cmath>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Sets a dark palette for the whole application and measures whether the main window's texts and
// bars stand out against their backgrounds. DarkPalette supplies the colours and Contrast turns a
// pair of them into a ratio, which the tests hold against a minimum. init puts the dark palette in
// place before a window is built, and cleanup restores the palette saved at the start. One test
// begins light and switches while the window exists.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::LinkVisited, QColor(0xa0, 0x70, 0xd0));
    return dark;
}

// Relative luminance contrast, as the web's readability rules count it.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB encoding of a channel, with a straight line near black and a power curve
        // above it, because the weights below apply to linear light.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // The added 0.05 keeps the divisor above zero for black, and the lighter colour goes on top,
    // so the order of the arguments does not matter. Equal colours give 1 and white on black gives
    // 1.05 / 0.05 = 21. The dark palette's 0xee text on its 0x2b window gives about 0.905 / 0.074,
    // roughly 12.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

} // namespace

class DarkPaletteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saved once, before the first init replaces it. cleanup also runs after a failed test, so the
    // dark palette does not leak into the next one.
    void initTestCase() { m_light = QApplication::palette(); }
    void init() { QApplication::setPalette(DarkPalette()); }
    void cleanup() { QApplication::setPalette(m_light); }
    void statusTextsAreReadable_data();
    void statusTextsAreReadable();
    void shutDownOfferAndBarsTakeTheBase();
    void errorLinkRedIsReadableOnBothThemes();
    void switchingThemeWhileRunningRecolours();

private:
    QPalette m_light;
};

void DarkPaletteTest::statusTextsAreReadable_data()
{
    // The look travels as an int, so the enum needs no registration as a metatype.
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("minimum");
    QTest::newRow("device name and status") << int(TextLook::Normal) << 7.0;
    QTest::newRow("greyed device name, faint yet legible") << int(TextLook::Greyed) << 3.0;
    QTest::newRow("the countdown's warning") << int(TextLook::Warning) << 4.5;
}

void DarkPaletteTest::statusTextsAreReadable()
{
    QFETCH(int, look);
    QFETCH(double, minimum);
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    // The look is set while the dark palette is in force, so the colour read back is the one
    // chosen for a dark window.
    SetTextLook(form.DeviceLabel(), static_cast<TextLook>(look));
    const QColor text = LabelColour(form.DeviceLabel());
    const QColor window = form.palette().color(QPalette::Window);
    QVERIFY2(Contrast(text, window) >= minimum,
             qPrintable(text.name() + QStringLiteral(" on ") + window.name()));
}

void DarkPaletteTest::shutDownOfferAndBarsTakeTheBase()
{
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    const QPalette palette = form.palette();
    const QColor base = palette.color(QPalette::Base);
    // The role is checked as well as the colour: a widget that paints by role follows a change of
    // palette, while a fixed colour would stay behind.
    QCOMPARE(form.ShutDownPanel().backgroundRole(), QPalette::Base);
    QCOMPARE(form.ShutDownPanel().palette().color(QPalette::Base), base);
    QCOMPARE(form.ShutDownCheck().foregroundRole(), QPalette::Text);
    QVERIFY(Contrast(form.ShutDownCheck().palette().color(QPalette::Text), base) >= 7.0);
    for (controls::TStreamBar* bar : {&form.RunProgress(), &form.FileProgress()}) {
        QCOMPARE(bar->BackColor(), base);
        QVERIFY2(Contrast(bar->ForeColor(), base) >= 3.0, qPrintable(bar->ForeColor().name()));
    }
}

void DarkPaletteTest::errorLinkRedIsReadableOnBothThemes()
{
    // The palettes are handed over directly, so no window is needed and init's palette plays no
    // part.
    const QPalette dark = DarkPalette();
    QVERIFY(Contrast(ReadableRed(dark), dark.color(QPalette::Base)) >= 4.5);
    QCOMPARE(ReadableRed(QPalette(Qt::white)), QColor(Qt::red)); // the specified red
    // Pure red on white reaches 1.05 / 0.2626, just under 4.0. It could not meet the 4.5 asked on
    // the dark base, hence the lower bound here.
    QVERIFY(Contrast(ReadableRed(QPalette(Qt::white)), QColor(Qt::white)) >= 3.9);
}

void DarkPaletteTest::switchingThemeWhileRunningRecolours()
{
    // Takes back what init did, so that the window is built light and the switch below is a real
    // change.
    QApplication::setPalette(m_light);
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    SetTextLook(form.DeviceLabel(), TextLook::Normal);
    QCOMPARE(LabelColour(form.DeviceLabel()), m_light.color(QPalette::WindowText));
    QApplication::setPalette(DarkPalette());
    // Retries while events are processed, since the label may take its new colour only after the
    // palette change has been delivered.
    QTRY_COMPARE(LabelColour(form.DeviceLabel()), DarkPalette().color(QPalette::WindowText));
    QCOMPARE(form.RunProgress().BackColor(), DarkPalette().color(QPalette::Base));
}

QTEST_MAIN(DarkPaletteTest)
#include "dark_palette_test.moc"
