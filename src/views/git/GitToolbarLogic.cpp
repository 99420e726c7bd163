#include "views/git/GitToolbarLogic.h"

#include "views/common/TextMatch.h"

#include <QLocale>
#include <QRegularExpression>

namespace quorvel::gittoolbar {

namespace {

QString commitsText(qint64 count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" commit") : QStringLiteral(" commits"));
}

} // namespace

QString workingDirectory(const std::optional<Project>& project, const std::optional<AgentSession>& session) {
    if (session && session->workingDirectory)
        return *session->workingDirectory;
    return project ? project->path : QString();
}

QString pullHelpText(const std::optional<AheadBehind>& counts) {
    if (counts && counts->behind >= 1)
        return QStringLiteral("Pull from remote (") + commitsText(counts->behind) +
               QStringLiteral(" behind)");
    return QStringLiteral("Pull from remote");
}

QString pushHelpText(const std::optional<AheadBehind>& counts) {
    if (counts && counts->ahead >= 1)
        return QStringLiteral("Push to remote (") + commitsText(counts->ahead) + QStringLiteral(" ahead)");
    return QStringLiteral("Push to remote");
}

QString prTitleFromBranch(const QString& branch) {
    QString name = branch.mid(branch.lastIndexOf(QLatin1Char('/')) + 1);
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+-"));
    name.remove(leadingNumber);
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    name = name.trimmed();
    const QLocale locale;
    QStringList words = name.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (word.isEmpty())
            continue;
        word = locale.toUpper(word.left(1)) + locale.toLower(word.mid(1));
    }
    return words.join(QLatin1Char(' '));
}

bool hasExistingPullRequest(const std::optional<ProjectLink>& link, const QList<GitHubPR>& openPRs) {
    if (!link)
        return false;
    if (link->pullRequest)
        return true;
    if (!link->branch)
        return false;
    for (const GitHubPR& pr : openPRs) {
        if (pr.head.ref == *link->branch)
            return true;
    }
    return false;
}

std::optional<std::pair<QString, QString>> ownerAndRepo(const std::optional<QString>& repoFullName) {
    if (!repoFullName)
        return std::nullopt;
    const QStringList parts = repoFullName->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts[0], parts[1]};
}

QString mergeBranchName(const QString& detected) {
    return QString(detected).remove(QStringLiteral("origin/"));
}

FileListCap capFileList(const QList<BranchDiffSummary::FileChange>& files, int maxVisible) {
    FileListCap cap;
    cap.shown = files.mid(0, std::max(0, maxVisible));
    cap.leftOut = files.size() - cap.shown.size();
    return cap;
}

QString statusLetter(BranchDiffSummary::FileChange::Status status) {
    switch (status) {
    case BranchDiffSummary::FileChange::Status::added:
        return QStringLiteral("A");
    case BranchDiffSummary::FileChange::Status::modified:
        return QStringLiteral("M");
    case BranchDiffSummary::FileChange::Status::deleted:
        return QStringLiteral("D");
    case BranchDiffSummary::FileChange::Status::renamed:
        return QStringLiteral("R");
    }
    return QStringLiteral("M");
}

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList localBranchList(const QStringList& loaded, const std::optional<QString>& currentBranch) {
    QStringList list = loaded;
    if (currentBranch && !list.contains(*currentBranch))
        list.prepend(*currentBranch);
    return list;
}

QStringList filterBranches(const QStringList& names, const QString& query) {
    const QString folded = foldForMatch(query);
    if (folded.isEmpty())
        return names;
    QStringList shown;
    for (const QString& name : names) {
        if (containsFolded(name, folded))
            shown << name;
    }
    return shown;
}

bool canCreateBranch(const QString& name, const QStringList& localBranches) {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !localBranches.contains(trimmed);
}

} // namespace quorvel::gittoolbar
