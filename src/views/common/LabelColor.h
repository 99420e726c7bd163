#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// A label's colour: exactly six characters that read as one unsigned base-16 number (a leading
// "+" is accepted, as the standard number parse does); anything else gives the secondary colour.
QColor labelColorFromHex(const QString& text);
// The same test without a fallback.
bool isLabelColorHex(const QString& text);
// `color` with its hue and saturation kept, made lighter or darker only as far as needed for text
// in it to read on `background` (a contrast ratio of at least `minimumContrast`; 4.5:1 is what
// small text needs): GitHub's pale label colours on a light list, and its deep ones on a dark
// list, would otherwise be nearly invisible.
QColor readableTextColor(const QColor& color, const QColor& background, double minimumContrast = 4.5);
// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

} // namespace quorvel
