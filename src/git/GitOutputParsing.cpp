#include "git/GitOutputParsing.h"

#include <QHash>
#include <QRegularExpression>

namespace quorvel::gitparse {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QList<QByteArray> nulFields(const QByteArray& output) {
    QList<QByteArray> fields = output.split('\0');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

std::optional<qint64> strictInteger(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 firstCount(const QString& line, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    return ok ? value : 0;
}

// Counts keys in the order they are first met, so ties go to the earliest.
std::optional<QString> mostFrequent(const QStringList& keys) {
    QStringList order;
    QHash<QString, int> counts;
    for (const QString& key : keys) {
        if (!counts.contains(key))
            order.append(key);
        ++counts[key];
    }
    std::optional<QString> best;
    int bestCount = 0;
    for (const QString& key : order) {
        if (counts.value(key) > bestCount) {
            best = key;
            bestCount = counts.value(key);
        }
    }
    return best;
}

} // namespace

QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

QList<StatusEntry> parseStatus(const QByteArray& output) {
    const QList<QByteArray> fields = nulFields(output);
    QList<StatusEntry> entries;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString record = QString::fromUtf8(fields.at(i));
        if (record.size() < 4)
            continue;
        StatusEntry entry{record.left(2), record.mid(3)};
        if (entry.columns.contains(QLatin1Char('R')) || entry.columns.contains(QLatin1Char('C')))
            ++i; // the source path of a rename or copy follows as its own field
        entries.append(entry);
    }
    return entries;
}

BranchDiffSummary::FileChange::Status statusFromColumns(const QString& columns) {
    using Status = BranchDiffSummary::FileChange::Status;
    if (columns.startsWith(QLatin1Char('?')))
        return Status::added;
    if (columns.contains(QLatin1Char('D')))
        return Status::deleted;
    if (columns.contains(QLatin1Char('A')))
        return Status::added;
    if (columns.contains(QLatin1Char('R')))
        return Status::renamed;
    return Status::modified;
}

QList<BranchDiffSummary::FileChange> parseNameStatus(const QByteArray& output) {
    using Status = BranchDiffSummary::FileChange::Status;
    const QList<QByteArray> fields = nulFields(output);
    QList<BranchDiffSummary::FileChange> changes;
    qsizetype i = 0;
    while (i < fields.size()) {
        const QString status = QString::fromUtf8(fields.at(i)).trimmed();
        const bool twoPaths = status.startsWith(QLatin1Char('R')) || status.startsWith(QLatin1Char('C'));
        const qsizetype last = i + (twoPaths ? 2 : 1);
        if (last >= fields.size())
            break;
        const QString path = QString::fromUtf8(fields.at(last));
        i = last + 1;
        if (path.isEmpty())
            continue;
        Status kind = Status::modified;
        if (status.startsWith(QLatin1Char('A')))
            kind = Status::added;
        else if (status.startsWith(QLatin1Char('D')))
            kind = Status::deleted;
        else if (status.startsWith(QLatin1Char('R')))
            kind = Status::renamed;
        changes.append({path, kind});
    }
    return changes;
}

LineTotals parseStatTotals(const QString& output) {
    static const QRegularExpression insertions(QStringLiteral("([0-9]+) insertion"));
    static const QRegularExpression deletions(QStringLiteral("([0-9]+) deletion"));
    const QStringList lines = nonEmptyLines(output);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(QStringLiteral("changed")))
            return {firstCount(lines.at(i), insertions), firstCount(lines.at(i), deletions)};
    }
    return {};
}

std::optional<QString> mostChangedDirectory(const QStringList& paths) {
    QList<QStringList> nested;
    for (const QString& path : paths) {
        const QStringList pieces = path.split(QLatin1Char('/'));
        if (pieces.size() >= 2)
            nested.append(pieces);
    }
    QStringList topLevel;
    for (const QStringList& pieces : nested)
        topLevel.append(pieces.first());
    const std::optional<QString> top = mostFrequent(topLevel);
    if (!top)
        return std::nullopt;
    if (QSet<QString>(topLevel.cbegin(), topLevel.cend()).size() > 1)
        return top;
    QStringList second;
    for (const QStringList& pieces : nested) {
        if (pieces.size() >= 3)
            second.append(pieces.at(1));
    }
    const std::optional<QString> sub = mostFrequent(second);
    return sub ? sub : top;
}

QSet<qint64> issueNumbers(const QStringList& lines) {
    static const QRegularExpression pattern(QStringLiteral("#([0-9]+)"));
    QSet<qint64> numbers;
    for (const QString& line : lines) {
        auto matches = pattern.globalMatch(line);
        while (matches.hasNext()) {
            bool ok = false;
            const qint64 number = matches.next().captured(1).toLongLong(&ok);
            if (ok)
                numbers.insert(number);
        }
    }
    return numbers;
}

std::optional<AheadBehind> parseAheadBehind(const QString& output) {
    const QStringList pieces = output.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> behind = strictInteger(pieces.at(0).trimmed());
    const std::optional<qint64> ahead = strictInteger(pieces.at(1).trimmed());
    if (!behind || !ahead)
        return std::nullopt;
    return AheadBehind{*ahead, *behind};
}

QStringList branchNames(const QString& output, const QString& prefix, int limit) {
    QStringList names;
    for (const QString& line : nonEmptyLines(output)) {
        if (names.size() >= limit)
            break;
        const QString reference = line.trimmed();
        if (!reference.startsWith(prefix))
            continue;
        const QString name = reference.mid(prefix.size());
        if (name.isEmpty() ||
            (prefix.startsWith(QStringLiteral("refs/remotes/")) && name == QStringLiteral("HEAD")))
            continue;
        names.append(name);
    }
    return names;
}

std::optional<QString> defaultBranchFromSymbolicRef(const QString& output) {
    static const QString prefix = QStringLiteral("refs/remotes/origin/");
    const QString reference = output.trimmed();
    if (!reference.startsWith(prefix) || reference.size() == prefix.size())
        return std::nullopt;
    return reference.mid(prefix.size());
}

} // namespace quorvel::gitparse
