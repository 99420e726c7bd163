#include "sessions/LocalRepositoryCandidate.h"

#include "git/GitService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

std::optional<GitHubRemote> parseGitHubRemote(const QString& remote) {
    // Anchored at both ends, so a GitHub-looking tail of another host's address is not taken
    // for a GitHub remote; only a final ".git" is dropped, so names holding ".git" stay whole.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:git@|ssh://git@|https?://(?:git@)?)(?i:(?:www\\.)?github\\.com)[/:]([^/]+)/([^/]+)$"));
    QString text = remote.trimmed();
    if (text.endsWith(QLatin1String(".git")))
        text.chop(4);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    GitHubRemote parsed;
    parsed.owner = match.captured(1);
    parsed.name = match.captured(2);
    parsed.normalizedRemote = QLatin1String(kGitHubHost) + QLatin1Char('/') + parsed.owner.toLower() +
                              QLatin1Char('/') + parsed.name.toLower();
    return parsed;
}

QCoro::Task<LocalRepositoryCandidate> resolveLocalRepository(QString folderPath) {
    LocalRepositoryCandidate candidate;
    candidate.localPath = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
    const QString origin = QStringLiteral("origin");
    const std::optional<QString> remote = co_await GitService::remoteURL(candidate.localPath, origin);
    const std::optional<GitHubRemote> parsed = parseGitHubRemote(remote.value_or(QString()));
    const std::optional<QString> defaultBranch = co_await GitService::defaultBranch(candidate.localPath);
    candidate.defaultBranch = defaultBranch.value_or(QString());
    if (!remote || remote->isEmpty())
        candidate.validationError = QString::fromLatin1(kNoOriginMessage);
    else if (!parsed)
        candidate.validationError = QString::fromLatin1(kNotGitHubMessage);
    candidate.remoteURL = remote.value_or(QString());
    if (parsed) {
        candidate.owner = parsed->owner;
        candidate.name = parsed->name;
        candidate.normalizedRemote = parsed->normalizedRemote;
    } else {
        candidate.name = QFileInfo(candidate.localPath).fileName();
    }
    co_return candidate;
}

MonitoredRepo LocalRepositoryCandidate::toMonitoredRepo() const {
    MonitoredRepo repo;
    repo.owner = owner;
    repo.name = name;
    repo.localPath = localPath;
    repo.remoteURL = remoteURL;
    repo.normalizedRemote = normalizedRemote;
    repo.defaultBranch = defaultBranch;
    repo.linkedAt = QDateTime::currentDateTimeUtc();
    repo.linkMethodRaw = QStringLiteral("detectedFromLocal");
    return repo;
}

} // namespace quorvel
