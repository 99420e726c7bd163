#pragma once

#include "model/Usage.h"

#include <QDateTime>
#include <QLocale>
#include <QPalette>
#include <QRect>

class QPainter;

namespace quorvel {

// The two inline faces of the usage figures, drawn into a rectangle: two thin bars ("5h", "7d")
// or two large numbers ("5h session", "7d weekly"), coloured by level, against the clock `now`.
namespace usagedisplay {

int hairlineHeight();
int heroHeight();
int height(UsageDisplayStyle style);

void paintHairline(QPainter& painter, const QRect& rect, const UsageData& data, const QDateTime& now,
                   const QPalette& palette, const QLocale& locale = QLocale());
void paintHero(QPainter& painter, const QRect& rect, const UsageData& data, const QDateTime& now,
               const QPalette& palette, const QLocale& locale = QLocale());

} // namespace usagedisplay

} // namespace quorvel
