#include "model/CommitMessage.h"

namespace quorvel {

std::optional<QString> changedFilesSummary(qint64 fileCount, const std::optional<QString>& directory) {
    if (fileCount < 1)
        return std::nullopt;
    QString summary =
        fileCount == 1 ? QStringLiteral("1 file") : QString::number(fileCount) + QStringLiteral(" files");
    if (directory)
        summary += QStringLiteral(" in ") + *directory;
    return summary;
}

QString defaultCommitMessage(std::optional<qint64> issueNumber, const std::optional<QString>& summary) {
    if (issueNumber) {
        QString message = QStringLiteral("Update #") + QString::number(*issueNumber);
        if (summary)
            message += QStringLiteral(": ") + *summary;
        return message;
    }
    return summary ? QStringLiteral("Update ") + *summary : QStringLiteral("Update");
}

} // namespace quorvel
