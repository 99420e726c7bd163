#include "terminal/TerminalFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace quorvel {

bool isMonospaced(const QFont& font) {
    if (!QFontInfo(font).fixedPitch())
        return false;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const QChar c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char('l'), QLatin1Char('.')}) {
        if (std::abs(metrics.horizontalAdvance(c) - width) > 0.01)
            return false;
    }
    return width > 0;
}

QFont terminalFont(const QFont& fixedFont) {
    if (isMonospaced(fixedFont))
        return fixedFont;
    for (const char* family : {"monospace", "DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono"}) {
        QFont candidate = fixedFont;
        candidate.setFamilies({QString::fromLatin1(family)});
        candidate.setStyleHint(QFont::Monospace);
        candidate.setFixedPitch(true);
        if (isMonospaced(candidate))
            return candidate;
    }
    QFont fallback = fixedFont;
    fallback.setStyleHint(QFont::TypeWriter);
    fallback.setFixedPitch(true);
    return fallback;
}

} // namespace quorvel
