#include "views/common/TextMatch.h"

namespace quorvel {

QString foldForMatch(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ascii = true;
    for (QChar c : trimmed)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return trimmed.toLower();
    // Decompose, drop the combining marks, then fold case.
    const QString decomposed = trimmed.normalized(QString::NormalizationForm_KD);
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
