// How the connection states draw the status area: label colours and the status picture.
#pragma once

#include <QColor>

class QLabel;

namespace tervane::app {

// The text colour of a label, as the connection states draw them.
QColor LabelColour(const QLabel& label);
void SetLabelColour(QLabel& label, const QColor& colour);
// Picture index of the status picture list (kStatusConnected and its kin).
void ShowStatusPicture(QLabel& picture, int index);

} // namespace tervane::app
