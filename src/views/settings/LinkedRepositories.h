#pragma once

#include "model/MonitoredRepo.h"
#include "sessions/LocalRepositoryCandidate.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Whether a linked repository is shown as a warning row: it has neither a remote nor an owner.
bool needsManualLink(const MonitoredRepo& repo);

// The record to store for a folder that was chosen to be added, or none when a stored repository
// has that folder already. A folder that is not a GitHub checkout is stored too, without owner,
// name and remote, its reason kept as the validation error.
std::optional<MonitoredRepo> repositoryToAdd(const LocalRepositoryCandidate& candidate,
                                             const QList<MonitoredRepo>& stored);

// What "Link" does with the typed owner and name (each trimmed): nothing when either is blank,
// a refusal naming what is wrong when either is not a name GitHub allows, else the linked record.
struct ManualLinkResult {
    enum class Outcome { nothing, refused, linked };
    Outcome outcome = Outcome::nothing;
    QString refusal;
    MonitoredRepo repo;
};
ManualLinkResult linkManually(const MonitoredRepo& repo, const QString& typedOwner, const QString& typedName,
                              const QString& webHost);

// The row's accent: the stored colour when it reads as one, else the one derived from the full name.
QColor repoColor(const MonitoredRepo& repo);

} // namespace quorvel
