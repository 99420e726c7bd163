#pragma once

#include <QColor>
#include <QPalette>

namespace quorvel {

// The named colours the views use, read off the current palette so light and dark themes both
// read well. primary/secondary/tertiary are text emphases; the others are the system accents.
enum class ColorName {
    primary,
    secondary,
    tertiary,
    quaternary,
    accent,
    separator,
    background,
    controlBackground,
    green,
    orange,
    red,
    yellow,
    blue,
    purple,
    pink,
    teal,
    gray,
};

namespace palette {

// True when the palette's window colour is dark.
bool isDark(const QPalette& palette);
QColor color(ColorName name, const QPalette& palette);
// The same against the application palette.
QColor color(ColorName name);
// `color` at the given opacity (0…1).
QColor withOpacity(QColor color, qreal opacity);

} // namespace palette
} // namespace quorvel
