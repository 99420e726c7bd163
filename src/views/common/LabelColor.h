#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// A label's colour: exactly six characters that read as one unsigned base-16 number (a leading
// "+" is accepted, as the standard number parse does); anything else gives the secondary colour.
QColor labelColorFromHex(const QString& text);
// The same test without a fallback.
bool isLabelColorHex(const QString& text);

} // namespace quorvel
