#include "views/settings/LinkedRepositories.h"

#include "github/GitHubRest.h"
#include "model/ColorHex.h"
#include "model/ProjectColorResolver.h"

namespace quorvel {

bool needsManualLink(const MonitoredRepo& repo) {
    return repo.remoteURL.isEmpty() && repo.owner.isEmpty();
}

std::optional<MonitoredRepo> repositoryToAdd(const LocalRepositoryCandidate& candidate,
                                             const QList<MonitoredRepo>& stored) {
    for (const MonitoredRepo& repo : stored)
        if (repo.localPath == candidate.localPath)
            return std::nullopt;
    MonitoredRepo repo = candidate.toMonitoredRepo();
    repo.colorHex.clear();
    repo.lastValidationError.clear();
    if (candidate.validationError || candidate.normalizedRemote.isEmpty()) {
        repo.owner.clear();
        repo.name.clear();
        repo.remoteURL.clear();
        repo.normalizedRemote.clear();
        repo.lastValidationError = candidate.validationError.value_or(QString());
    }
    return repo;
}

ManualLinkResult linkManually(const MonitoredRepo& repo, const QString& typedOwner, const QString& typedName,
                              const QString& webHost) {
    ManualLinkResult result;
    const QString owner = typedOwner.trimmed();
    const QString name = typedName.trimmed();
    if (owner.isEmpty() || name.isEmpty())
        return result;
    const QString allowed = QStringLiteral("Use letters, digits, “.”, “-” and “_”.");
    if (!rest::isValidRepositoryComponent(owner)) {
        result.outcome = ManualLinkResult::Outcome::refused;
        result.refusal = QStringLiteral("“%1” is not a valid GitHub owner name. %2").arg(owner, allowed);
        return result;
    }
    if (!rest::isValidRepositoryComponent(name)) {
        result.outcome = ManualLinkResult::Outcome::refused;
        result.refusal = QStringLiteral("“%1” is not a valid GitHub repository name. %2").arg(name, allowed);
        return result;
    }
    result.outcome = ManualLinkResult::Outcome::linked;
    result.repo = repo;
    result.repo.owner = owner;
    result.repo.name = name;
    result.repo.normalizedRemote =
        webHost + QLatin1Char('/') + owner.toLower() + QLatin1Char('/') + name.toLower();
    result.repo.lastValidationError.clear();
    return result;
}

QColor repoColor(const MonitoredRepo& repo) {
    if (!repo.colorHex.isEmpty())
        if (const auto color = colorFromHex(repo.colorHex))
            return *color;
    return ProjectColorResolver::derivedColor(repo.fullName());
}

} // namespace quorvel
