/*
 * Turns a label's look into a text colour that suits the current palette. SetTextLook stores the
 * look on the label as a dynamic property and colours it; RefreshTextLooks reads the property back
 * and colours again after a palette change, so no separate list of labels is needed. Colours are
 * worked out from the surrounding palette, not from the label's own, which already carries an
 * earlier colour.
 */
#include "app/status_look.h"

#include "app/tray_pictures.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QVariant>

namespace tervane::app {

namespace {

constexpr const char* kLookProperty = "tervaneTextLook";
constexpr int kDarkBelowLightness = 128;
const QColor kSilver(0xc0, 0xc0, 0xc0);
const QColor kLightRed(0xff, 0x6b, 0x6b);

// A share of 0 gives from and 1 gives to; the result is opaque, as alpha is not passed on.
QColor Blend(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// The palette the label would have without our colour: its parent's, or the application's.
QPalette InheritedPalette(const QLabel& label)
{
    // Taking the label's own palette would make Normal return the red or grey set last time.
    return label.parentWidget() != nullptr ? label.parentWidget()->palette()
                                           : QApplication::palette(&label);
}

void Apply(QLabel& label, TextLook look)
{
    // Starting from the label's palette and replacing one role keeps its other colours.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, LookColour(InheritedPalette(label), look));
    label.setPalette(palette);
}

} // namespace

bool IsDarkPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < kDarkBelowLightness;
}

QColor LookColour(const QPalette& palette, TextLook look)
{
    const bool dark = IsDarkPalette(palette);
    switch (look) {
    case TextLook::Greyed:
        // White text on a black window comes out at 45 percent, about 115 of 255 in each channel.
        return dark ? Blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window),
                            0.55)
                    : kSilver;
    case TextLook::Warning:
        return dark ? kLightRed : QColor(Qt::red);
    case TextLook::Normal:
        break;
    }
    return palette.color(QPalette::WindowText);
}

QColor ReadableRed(const QPalette& palette)
{
    // Base is judged instead of Window, so the answer can differ from IsDarkPalette where the two
    // differ in lightness.
    return palette.color(QPalette::Base).lightness() < kDarkBelowLightness ? kLightRed
                                                                           : QColor(Qt::red);
}

void SetTextLook(QLabel& label, TextLook look)
{
    label.setProperty(kLookProperty, static_cast<int>(look));
    Apply(label, look);
}

TextLook LabelLook(const QLabel& label)
{
    const QVariant look = label.property(kLookProperty);
    return look.isValid() ? static_cast<TextLook>(look.toInt()) : TextLook::Normal;
}

void RefreshTextLooks(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        // Labels never given a look are skipped, so they go on inheriting their colours.
        if (label->property(kLookProperty).isValid())
            Apply(*label, LabelLook(*label));
    }
}

QColor LabelColour(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText);
}

void ShowStatusPicture(QLabel& picture, int index)
{
    picture.setPixmap(StatusPicture(index, picture.devicePixelRatioF()));
}

} // namespace tervane::app
