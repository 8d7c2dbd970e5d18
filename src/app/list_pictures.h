// The job list's pictures: one per sync timing (the row image) and the three direction arrows
// that the direction cells name in their HTML ("ARROW_RL", "ARROW_R", "ARROW_L").
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <array>

namespace tervane::app {

inline constexpr std::array<const char*, 3> kArrowNames = {"ARROW_RL", "ARROW_R", "ARROW_L"};

// Drawn for screens of the given device pixel ratio (2 on a HiDPI screen), so that they stay sharp
// there.
QPixmap ArrowPicture(const QString& name, qreal ratio = 1);
// Timing 0 every periodic check, 1 first automatic run only, 2 by hand only.
QIcon TimingIcon(int timing, qreal ratio = 1);

} // namespace tervane::app
