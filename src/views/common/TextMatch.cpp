#include "views/common/TextMatch.h"

namespace quorvel {

QString foldForMatch(const QString& text) {
    return foldUntrimmed(text.trimmed());
}

QString foldUntrimmed(const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLower();
    // Decompose, drop the combining marks, then fold case.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    return folded.toCaseFolded();
}

bool containsFolded(const QString& text, const QString& foldedQuery) {
    if (foldedQuery.isEmpty())
        return true;
    return foldForMatch(text).contains(foldedQuery);
}

bool matchesQuery(const QString& text, const QString& query) {
    return containsFolded(text, foldForMatch(query));
}

} // namespace quorvel
