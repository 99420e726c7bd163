#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace quorvel {

// Whether one cell's characters show as an emoji picture: a character whose default
// presentation is emoji, or any followed by the emoji variation selector (U+FE0F); the text
// variation selector (U+FE0E) asks for text.
bool hasEmojiPresentation(const QString& cellText);

// The fonts that draw what the terminal's font lacks. Characters shown as text (U+23FA,
// U+2714, U+25B6 by default) come from a monochrome symbol font, so they take the cell's
// colour; Qt's own fallback would often reach the colour emoji font first. Characters shown as
// emoji come from the colour emoji font.
class TerminalGlyphFallback {
public:
    TerminalGlyphFallback();
    // For tests: other families to look in, in this order.
    TerminalGlyphFallback(QStringList symbolFamilies, QString emojiFamily);

    // The first symbol font that has `c`; empty when none has it.
    QString symbolFamilyFor(char32_t c);
    // The colour emoji font's family; empty when it is not installed.
    QString emojiFamily() const { return m_emojiFamily; }

private:
    QStringList m_symbolFamilies;
    QString m_emojiFamily;
    QHash<char32_t, QString> m_found;
};

} // namespace quorvel
