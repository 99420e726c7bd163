#pragma once

#include "model/Usage.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QTimeZone>

namespace quorvel {

// The colour of a usage level: green, orange, red, the same in every usage view.
QColor usageLevelColor(UsageLevel level, const QPalette& palette);

// The whole part of a percentage in the locale's integer style (grouping included) and "%".
QString usagePercentText(double percentage, const QLocale& locale = QLocale());

// The time left until `reset`: "now" once it has come; "Nm" under an hour; "Nh Mm" under a day;
// "Nd Nh" from a day on.
QString usageCountdownText(const QDateTime& reset, const QDateTime& now);

// When the window resets, in `zone`: "Today " and the short time for a reset today, else the
// abbreviated month, the day and the short time.
QString usageResetTimeText(const QDateTime& reset, const QDateTime& now, const QLocale& locale = QLocale(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace quorvel
