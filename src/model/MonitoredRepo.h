#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace quorvel {

inline constexpr auto kMonitoredRepoSchemaVersion = "1.0.0";
inline constexpr auto kMonitoredRepoLinkMethodManual = "manual";
inline constexpr auto kMonitoredRepoLinkMethodDetectedFromLocal = "detectedFromLocal";

// A GitHub repository the user has linked to a local checkout; the one record the app keeps in
// its database (MonitoredRepoStore). Every copy carries the identifier of the stored record it
// stands for, made when the record is made, so two records compare equal only when they are the
// same stored record, whatever their fields hold.
struct MonitoredRepo {
    QUuid id = QUuid::createUuid();

    QString owner;
    QString name;
    QString localPath;
    QString remoteURL;
    QString normalizedRemote;
    QString defaultBranch;
    QDateTime linkedAt = QDateTime::currentDateTimeUtc();
    QString linkMethodRaw = QString::fromLatin1(kMonitoredRepoLinkMethodManual);
    QString lastValidationError;
    QString colorHex;

    // "owner/name" when both are set, else the last two parts of the normalised remote, else name.
    QString fullName() const;
    // The name shown in the sidebar: name, else the checkout folder's name, else "Unknown".
    QString displayName() const;

    // True when every stored field (not the identifier) holds the same value.
    bool sameFields(const MonitoredRepo& other) const;

    bool operator==(const MonitoredRepo& other) const { return id == other.id; }
};

inline size_t qHash(const MonitoredRepo& repo, size_t seed = 0) noexcept {
    return qHash(repo.id, seed);
}

// One stored field of MonitoredRepo, as the store lays out its table.
struct MonitoredRepoField {
    QString name;
    QVariant defaultValue; // null for linkedAt, whose default is the creation time
};

// The ten stored fields in schema order with their defaults.
const QList<MonitoredRepoField>& monitoredRepoSchema();

} // namespace quorvel
