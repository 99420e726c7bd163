#include "views/usage/UsageTexts.h"

#include "usage/UsageFigures.h"
#include "views/common/Palette.h"

#include <cmath>

namespace quorvel {

QColor usageLevelColor(UsageLevel level, const QPalette& palette) {
    switch (level) {
    case UsageLevel::safe:
        return palette::color(ColorName::green, palette);
    case UsageLevel::moderate:
        return palette::color(ColorName::orange, palette);
    case UsageLevel::critical:
        return palette::color(ColorName::red, palette);
    }
    return palette::color(ColorName::gray, palette);
}

QString usagePercentText(double percentage, const QLocale& locale) {
    return locale.toString(displayedPercent(percentage)) + QLatin1Char('%');
}

QString usageCountdownText(const QDateTime& reset, const QDateTime& now) {
    const double seconds = now.msecsTo(reset) / 1000.0;
    if (!(seconds > 0))
        return QStringLiteral("now");
    const qint64 t = static_cast<qint64>(std::trunc(seconds));
    const qint64 hours = (t / 3600) % 24;
    if (t < 86400) {
        const qint64 minutes = (t / 60) % 60;
        if (hours < 1)
            return QString::number(minutes) + QLatin1Char('m');
        return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + QLatin1Char('m');
    }
    return QString::number(t / 86400) + QStringLiteral("d ") + QString::number(hours) + QLatin1Char('h');
}

QString usageResetTimeText(const QDateTime& reset, const QDateTime& now, const QLocale& locale,
                           const QTimeZone& zone) {
    const QDateTime local = reset.toTimeZone(zone);
    // The locale's short time, hours and minutes only (some locales put seconds in it).
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".zzz"));
    const QString time = locale.toString(local.time(), format);
    if (local.date() == now.toTimeZone(zone).date())
        return QStringLiteral("Today ") + time;
    return locale.toString(local.date(), QStringLiteral("MMM d")) + QStringLiteral(", ") + time;
}

} // namespace quorvel
