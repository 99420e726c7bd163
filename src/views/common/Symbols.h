#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace quorvel::symbols {

// Icons by the symbol names the views use ("terminal", "play.fill", "calendar.badge.plus"): one
// table maps each to a freedesktop icon name (Breeze is the fallback theme) or to an SVG of our
// own under :/icons. A name missing from the table gives a null icon and a warning, once.
QIcon icon(const QString& symbolName);
// The symbol in one colour (its shape used as a mask), for controls whose symbols follow the
// palette, light or dark, rather than the icon theme's own colours.
QPixmap tintedPixmap(const QString& symbolName, const QSize& size, const QColor& color,
                     qreal devicePixelRatio = 1.0);
QIcon tintedIcon(const QString& symbolName, const QColor& color);
bool isKnown(const QString& symbolName);
// Turns on `field`'s clear button, drawn as "xmark.circle.fill" in `color` (the theme's own clear
// icon looks like a backspace key).
void enableClearButton(QLineEdit* field, const QColor& color);
// Every name in the table, for the test that each one resolves.
QStringList knownNames();

} // namespace quorvel::symbols
