#pragma once

#include "model/MonitoredRepo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class QSqlError;

namespace quorvel {

// Why the linked-repository database could not be used.
class MonitoredRepoStoreError {
public:
    enum class Kind {
        cannotCreateFolder, // the data folder could not be made
        cannotOpen,         // SQLite refused to open the file
        notADatabase,       // the file exists but holds something else; it is left untouched
        unsupportedSchema,  // a database of another schema version; left untouched
        recordNotFound,     // an update of a record that is not stored
        queryFailed,        // a statement failed
    };

    MonitoredRepoStoreError(Kind kind, QString path, QString detail = {})
        : m_kind(kind)
        , m_path(std::move(path))
        , m_detail(std::move(detail)) {}

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
};

// The linked repositories, kept in an SQLite database (by default
// $XDG_DATA_HOME/tavrik/Quorvel/Quorvel.sqlite). Each row is keyed by its record's identifier.
// The store keeps every record in memory once open; each change is written through at once and
// announced with reposChanged(). Main thread only: nothing waits for a lock another program holds
// on the file, so such a change fails at once with the reason.
class MonitoredRepoStore : public QObject {
    Q_OBJECT

public:
    static QString defaultFilePath();

    explicit MonitoredRepoStore(QObject* parent = nullptr);
    explicit MonitoredRepoStore(const QString& filePath, QObject* parent = nullptr);
    ~MonitoredRepoStore() override;

    QString filePath() const { return m_filePath; }
    bool isOpen() const { return m_open; }

    // Creates the folder, the file and the schema as needed, then loads every record.
    std::optional<MonitoredRepoStoreError> open();

    // Every stored record, in the order they were inserted.
    const QList<MonitoredRepo>& repos() const { return m_repos; }
    std::optional<MonitoredRepo> repo(const QUuid& id) const;

    // Reads every record from the file again.
    std::optional<MonitoredRepoStoreError> loadAll();
    std::optional<MonitoredRepoStoreError> insert(const MonitoredRepo& repo);
    // Writes the record's fields over the stored record with the same identifier; a record whose
    // fields are unchanged writes nothing.
    std::optional<MonitoredRepoStoreError> update(const MonitoredRepo& repo);
    // Deletes the stored record; a record that is not stored changes nothing.
    std::optional<MonitoredRepoStoreError> remove(const QUuid& id);

signals:
    void reposChanged();

private:
    std::optional<MonitoredRepoStoreError> prepareSchema();
    MonitoredRepoStoreError queryError(const QSqlError& error) const;
    void closeConnection();

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
    QList<MonitoredRepo> m_repos;
};

} // namespace quorvel
