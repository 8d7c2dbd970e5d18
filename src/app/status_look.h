// How the connection states draw the status area: label colours and the status picture. The
// colours come from the palette, so that a dark desktop theme keeps the texts readable: plain
// text is the palette's, a greyed label is silver on a light palette and a dim grey on a dark
// one, and a warning is red, a lighter red on a dark palette.
#pragma once

#include <QColor>

class QLabel;
class QPalette;
class QWidget;

namespace tervane::app {

enum class TextLook
{
    Normal,
    Greyed,
    Warning,
};

// A palette whose window is dark.
bool IsDarkPalette(const QPalette& palette);
// The colour of a look on a palette.
QColor LookColour(const QPalette& palette, TextLook look);
// Red that reads well on the palette's base (links to error logs).
QColor ReadableRed(const QPalette& palette);

void SetTextLook(QLabel& label, TextLook look);
TextLook LabelLook(const QLabel& label);
// Draws every label below root in its look again, after the palette changed.
void RefreshTextLooks(QWidget& root);

// The text colour of a label as it is drawn.
QColor LabelColour(const QLabel& label);
// Picture index of the status picture list (kStatusConnected and its kin).
void ShowStatusPicture(QLabel& picture, int index);

} // namespace tervane::app
