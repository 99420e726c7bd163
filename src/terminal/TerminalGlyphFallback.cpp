#include "terminal/TerminalGlyphFallback.h"

#include <QFontDatabase>
#include <QRawFont>

#include <unicode/uchar.h>

namespace quorvel {

namespace terminal_glyph_fallback {

// Monochrome fonts with the symbols programs print most (media controls, check marks, arrows,
// shapes, dingbats), in order of preference.
const QStringList kSymbolFamilies{QStringLiteral("Noto Sans Symbols2"),
                                  QStringLiteral("Noto Sans Symbols"),
                                  QStringLiteral("Noto Sans Math"),
                                  QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Symbola"),
                                  QStringLiteral("Noto Sans")};
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// `family` as installed (fontconfig answers any name with its nearest match).
QString installed(const QString& family) {
    return QFontDatabase::hasFamily(family) ? family : QString();
}

} // namespace terminal_glyph_fallback

bool hasEmojiPresentation(const QString& cellText) {
    if (cellText.contains(QChar(0xFE0E)))
        return false;
    if (cellText.contains(QChar(0xFE0F)))
        return true;
    const char32_t base = cellText.isEmpty() ? 0 : cellText.toUcs4().constFirst();
    return u_hasBinaryProperty(static_cast<UChar32>(base), UCHAR_EMOJI_PRESENTATION);
}

TerminalGlyphFallback::TerminalGlyphFallback()
    : TerminalGlyphFallback(terminal_glyph_fallback::kSymbolFamilies, terminal_glyph_fallback::kEmojiFamily) {
}

TerminalGlyphFallback::TerminalGlyphFallback(QStringList symbolFamilies, QString emojiFamily) {
    for (const QString& family : symbolFamilies) {
        if (!terminal_glyph_fallback::installed(family).isEmpty())
            m_symbolFamilies << family;
    }
    m_emojiFamily = terminal_glyph_fallback::installed(emojiFamily);
}

QString TerminalGlyphFallback::symbolFamilyFor(char32_t c) {
    auto found = m_found.constFind(c);
    if (found != m_found.constEnd())
        return *found;
    QString result;
    for (const QString& family : std::as_const(m_symbolFamilies)) {
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.familyName() == family && raw.supportsCharacter(static_cast<uint>(c))) {
            result = family;
            break;
        }
    }
    m_found.insert(c, result);
    return result;
}

} // namespace quorvel
