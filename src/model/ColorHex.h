#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace quorvel {

// A colour from six hexadecimal digits, with or without a leading "#" and surrounding blanks:
// "#12AB9f" is red 0x12, green 0xAB, blue 0x9F, fully opaque. Anything else gives none.
std::optional<QColor> colorFromHex(const QString& text);

// "#" and six upper-case hexadecimal digits; "#808080" for a colour that has no RGB value.
QString hexString(const QColor& color);

} // namespace quorvel
