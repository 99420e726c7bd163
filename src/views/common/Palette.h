#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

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
// The opaque colour seen where `top` (maybe translucent) is painted over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);
// The colour behind `widget`: that of the nearest of it and its ancestors that fills its background.
QColor surfaceBehind(const QWidget* widget);

} // namespace palette
} // namespace quorvel
