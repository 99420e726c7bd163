#include "model/DisplayText.h"

#include <QList>

namespace quorvel {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isEmbeddingOrOverride(char32_t c) {
    return c >= 0x202A && c <= 0x202E; // LRE, RLE, PDF, LRO, RLO
}

bool isIsolateInitiator(char32_t c) {
    return c >= 0x2066 && c <= 0x2068; // LRI, RLI, FSI
}

bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x000B || c == 0x000C || c == 0x0085 || c == 0x2028 ||
           c == 0x2029;
}

// Whether a character can make the text around it run right to left.
bool turnsDirection(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

// Whether `text` is one isolate around the whole of it: its first character opens an isolate that
// its last character closes.
// The code point starting at `i` (a surrogate pair read as one).
char32_t codePointAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

bool isWhollyIsolated(const QString& text) {
    if (text.size() < 2 || text.front() != QChar(kFirstStrongIsolate) ||
        text.back() != QChar(kPopDirectionalIsolate))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isIsolateInitiator(c))
            ++depth;
        else if (c == kPopDirectionalIsolate && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}

} // namespace

QString isolatedText(const QString& text) {
    // Fast path: most text holds nothing that affects direction.
    bool needsWork = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t u = codePointAt(text, i);
        if (isEmbeddingOrOverride(u) || isIsolateInitiator(u) || u == kPopDirectionalIsolate ||
            turnsDirection(u)) {
            needsWork = true;
            break;
        }
    }
    if (!needsWork)
        return text;

    // Drop embeddings and overrides; keep isolates only where they pair up.
    QString kept;
    kept.reserve(text.size() + 2);
    QList<qsizetype> open; // positions in `kept` of isolates not closed yet
    bool directional = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char32_t u = codePointAt(text, i);
        if (isEmbeddingOrOverride(u))
            continue;
        if (isIsolateInitiator(u)) {
            open.append(kept.size());
        } else if (u == kPopDirectionalIsolate) {
            if (open.isEmpty())
                continue;
            open.removeLast();
            directional = true;
        } else if (turnsDirection(u)) {
            directional = true;
        }
        kept.append(c);
    }
    for (qsizetype i = open.size() - 1; i >= 0; --i)
        kept.remove(open.at(i), 1);

    if (!directional || isWhollyIsolated(kept))
        return kept;
    return QChar(kFirstStrongIsolate) + kept + QChar(kPopDirectionalIsolate);
}

QString foldedLineBreaks(const QString& text) {
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (!isLineBreak(u)) {
            folded.append(text.at(i));
            continue;
        }
        if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        folded.append(QLatin1Char(' '));
    }
    return folded;
}

QString isolatedLine(const QString& text) {
    for (const QChar c : text)
        if (isLineBreak(c.unicode()))
            return isolatedText(foldedLineBreaks(text));
    return isolatedText(text);
}

} // namespace quorvel
