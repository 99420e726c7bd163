#pragma once

#include <QFont>

namespace quorvel {

// The text styles the views use, as sizes relative to the desktop's body font so the user's font
// settings carry through.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

namespace textstyle {

QFont font(TextStyle style, const QFont& base);
// Against the application font.
QFont font(TextStyle style);
// A style at another weight (QFont::Bold, QFont::Medium, …).
QFont font(TextStyle style, QFont::Weight weight);
QFont monospaced(TextStyle style);

} // namespace textstyle
} // namespace quorvel
