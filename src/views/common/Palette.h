#pragma once

#include <QColor>
#include <QList>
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
// The least contrast of text against what it is drawn on, and of large or bold headings.
constexpr double kTextContrast = 4.5;
constexpr double kHeadingContrast = 3.0;
// The contrast ratio of two opaque colours (1 to 21, the order does not matter).
double contrastRatio(const QColor& a, const QColor& b);
// `text` (maybe translucent) made readable on each of `surfaces`: first made more opaque, then moved
// towards black or white, only as far as needed for the ratio `minimum` against every surface.
QColor readableOn(const QColor& text, const QList<QColor>& surfaces, double minimum = kTextContrast);
// The fill of a selected row whose text keeps its own colours (the sidebar's sessions): a wash of
// the highlight over the window.
QColor selectedRowFill(const QPalette& palette);
// The surfaces text is drawn on in `palette`: the window, the fields and lists, alternate rows,
// hovered rows and cards (a faint wash of the text colour) and selected rows.
QList<QColor> textSurfaces(const QPalette& palette);
// A colour to fill a button whose text is `text`: `fill` darkened or lightened until the text
// on it reaches the text contrast.
QColor fillBehind(const QColor& text, const QColor& fill);
// The fill of a prominent control (a default button, a chosen segment, a count badge) and the
// text and symbols drawn on it: the theme's highlight behind its highlighted text, the fill moved
// only as far as the text needs to read on it.
QColor prominentFill(const QPalette& palette);
QColor prominentText(const QPalette& palette);
// The theme's palette made readable: the highlight behind selected items and hovered menu items
// moved as the prominent fill is, until the highlighted text reads on it, and placeholder text
// made strong enough to read on the fields. Every other colour stays the theme's.
QPalette readable(const QPalette& palette);
// The colour behind `widget`: that of the nearest of it and its ancestors that fills its background.
QColor surfaceBehind(const QWidget* widget);

} // namespace palette
} // namespace quorvel
