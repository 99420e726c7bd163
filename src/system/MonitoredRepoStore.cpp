#include "system/MonitoredRepoStore.h"

#include "system/LogText.h"

#include "system/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quorvel {

namespace {

// Every SQLite database file starts with this header.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

const char* const kColumns =
    "id, owner, name, localPath, remoteURL, normalizedRemote, defaultBranch, linkedAt, linkMethodRaw, "
    "lastValidationError, colorHex";

bool isNotADatabase(const QSqlError& error) {
    // SQLITE_NOTADB is 26.
    return error.nativeErrorCode() == QLatin1String("26") ||
           error.databaseText().contains(QLatin1String("not a database"), Qt::CaseInsensitive);
}

// Qt binds a null QString as SQL NULL; the columns hold text, empty when unset.
QVariant textValue(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

void bindFields(QSqlQuery& query, const MonitoredRepo& repo) {
    query.bindValue(QStringLiteral(":id"), repo.id.toString(QUuid::WithoutBraces));
    query.bindValue(QStringLiteral(":owner"), textValue(repo.owner));
    query.bindValue(QStringLiteral(":name"), textValue(repo.name));
    query.bindValue(QStringLiteral(":localPath"), textValue(repo.localPath));
    query.bindValue(QStringLiteral(":remoteURL"), textValue(repo.remoteURL));
    query.bindValue(QStringLiteral(":normalizedRemote"), textValue(repo.normalizedRemote));
    query.bindValue(QStringLiteral(":defaultBranch"), textValue(repo.defaultBranch));
    query.bindValue(QStringLiteral(":linkedAt"), repo.linkedAt.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":linkMethodRaw"), textValue(repo.linkMethodRaw));
    query.bindValue(QStringLiteral(":lastValidationError"), textValue(repo.lastValidationError));
    query.bindValue(QStringLiteral(":colorHex"), textValue(repo.colorHex));
}

// A stored string column: an SQL NULL written by another tool reads as the empty string.
QString text(const QSqlQuery& query, int column) {
    return query.value(column).toString();
}

} // namespace

QString MonitoredRepoStoreError::description() const {
    QString text;
    switch (m_kind) {
    case Kind::cannotCreateFolder:
        text = QStringLiteral("The folder of the database %1 could not be created").arg(m_path);
        break;
    case Kind::cannotOpen:
        text = QStringLiteral("The database %1 could not be opened").arg(m_path);
        break;
    case Kind::notADatabase:
        text = QStringLiteral("The file %1 is not a database").arg(m_path);
        break;
    case Kind::unsupportedSchema:
        text = QStringLiteral("The database %1 has an unsupported schema version").arg(m_path);
        break;
    case Kind::recordNotFound:
        text = QStringLiteral("The linked repository is not stored in %1").arg(m_path);
        break;
    case Kind::queryFailed:
        text = QStringLiteral("The database %1 could not be read or written").arg(m_path);
        break;
    }
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text;
}

QString MonitoredRepoStore::defaultFilePath() {
    return appDataDirectory() + QStringLiteral("/Quorvel.sqlite");
}

MonitoredRepoStore::MonitoredRepoStore(QObject* parent)
    : MonitoredRepoStore(defaultFilePath(), parent) {}

MonitoredRepoStore::MonitoredRepoStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_connectionName(QStringLiteral("MonitoredRepoStore-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

MonitoredRepoStore::~MonitoredRepoStore() {
    closeConnection();
}

void MonitoredRepoStore::closeConnection() {
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
}

MonitoredRepoStoreError MonitoredRepoStore::queryError(const QSqlError& error) const {
    using Kind = MonitoredRepoStoreError::Kind;
    return {isNotADatabase(error) ? Kind::notADatabase : Kind::queryFailed, m_filePath, error.text()};
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::open() {
    using Kind = MonitoredRepoStoreError::Kind;
    if (m_open)
        return std::nullopt;

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return MonitoredRepoStoreError(Kind::cannotCreateFolder, m_filePath);

    // Check the header before SQLite touches the file, so a file of another kind stays as it is.
    if (info.exists()) {
        QFile file(m_filePath);
        if (!file.open(QIODevice::ReadOnly))
            return MonitoredRepoStoreError(Kind::cannotOpen, m_filePath, file.errorString());
        const QByteArray head = file.read(kSqliteHeader.size());
        if (!head.isEmpty() && head != kSqliteHeader)
            return MonitoredRepoStoreError(Kind::notADatabase, m_filePath);
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_filePath);
        // The store is used on the GUI thread: a file another program holds locked fails at once
        // (and the caller says so) instead of SQLite waiting up to Qt's default five seconds.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            const QString detail = db.lastError().text();
            db = {};
            closeConnection();
            return MonitoredRepoStoreError(Kind::cannotOpen, m_filePath, detail);
        }
    }
    if (auto error = prepareSchema()) {
        closeConnection();
        return error;
    }
    m_open = true;
    if (auto error = loadAll()) {
        closeConnection();
        return error;
    }
    return std::nullopt;
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::prepareSchema() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'")))
        return queryError(query.lastError());
    if (query.next()) {
        if (!query.exec(QStringLiteral("SELECT version FROM schema_version")))
            return queryError(query.lastError());
        QStringList versions;
        while (query.next())
            versions << query.value(0).toString();
        if (versions != QStringList{QString::fromLatin1(kMonitoredRepoSchemaVersion)})
            return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::unsupportedSchema, m_filePath,
                                           QStringLiteral("found \"%1\", expected \"%2\"")
                                               .arg(versions.join(QStringLiteral(", ")),
                                                    QString::fromLatin1(kMonitoredRepoSchemaVersion)));
        return std::nullopt;
    }

    if (!db.transaction())
        return queryError(db.lastError());
    const QString statements[] = {
        QStringLiteral("CREATE TABLE schema_version (version TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS monitored_repo ("
                       "id TEXT PRIMARY KEY NOT NULL, "
                       "owner TEXT NOT NULL DEFAULT '', "
                       "name TEXT NOT NULL DEFAULT '', "
                       "localPath TEXT NOT NULL DEFAULT '', "
                       "remoteURL TEXT NOT NULL DEFAULT '', "
                       "normalizedRemote TEXT NOT NULL DEFAULT '', "
                       "defaultBranch TEXT NOT NULL DEFAULT '', "
                       "linkedAt INTEGER NOT NULL, " // milliseconds since 1970 UTC
                       "linkMethodRaw TEXT NOT NULL DEFAULT 'manual', "
                       "lastValidationError TEXT NOT NULL DEFAULT '', "
                       "colorHex TEXT NOT NULL DEFAULT '')"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            const auto error = queryError(query.lastError());
            db.rollback();
            return error;
        }
    }
    query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (:version)"));
    query.bindValue(QStringLiteral(":version"), QString::fromLatin1(kMonitoredRepoSchemaVersion));
    if (!query.exec()) {
        const auto error = queryError(query.lastError());
        db.rollback();
        return error;
    }
    if (!db.commit())
        return queryError(db.lastError());
    return std::nullopt;
}

std::optional<MonitoredRepo> MonitoredRepoStore::repo(const QUuid& id) const {
    for (const MonitoredRepo& repo : m_repos) {
        if (repo.id == id)
            return repo;
    }
    return std::nullopt;
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::loadAll() {
    if (!m_open)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::cannotOpen, m_filePath,
                                       QStringLiteral("the store is not open"));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(
            QStringLiteral("SELECT %1 FROM monitored_repo ORDER BY rowid").arg(QLatin1String(kColumns))))
        return queryError(query.lastError());
    QList<MonitoredRepo> repos;
    while (query.next()) {
        MonitoredRepo repo;
        repo.id = QUuid::fromString(query.value(0).toString());
        if (repo.id.isNull()) {
            qWarning("Skipped a linked repository without a valid identifier in %s",
                     qUtf8Printable(logText(m_filePath)));
            continue;
        }
        repo.owner = text(query, 1);
        repo.name = text(query, 2);
        repo.localPath = text(query, 3);
        repo.remoteURL = text(query, 4);
        repo.normalizedRemote = text(query, 5);
        repo.defaultBranch = text(query, 6);
        repo.linkedAt = QDateTime::fromMSecsSinceEpoch(query.value(7).toLongLong(), Qt::UTC);
        repo.linkMethodRaw = text(query, 8);
        repo.lastValidationError = text(query, 9);
        repo.colorHex = text(query, 10);
        repos.append(repo);
    }
    if (query.lastError().isValid())
        return queryError(query.lastError());
    const bool changed =
        repos.size() != m_repos.size() ||
        !std::equal(repos.cbegin(), repos.cend(), m_repos.cbegin(),
                    [](const MonitoredRepo& a, const MonitoredRepo& b) { return a == b && a.sameFields(b); });
    m_repos = repos;
    if (changed)
        emit reposChanged();
    return std::nullopt;
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::insert(const MonitoredRepo& repo) {
    if (!m_open)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::cannotOpen, m_filePath,
                                       QStringLiteral("the store is not open"));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(
        QStringLiteral("INSERT INTO monitored_repo (%1) VALUES (:id, :owner, :name, :localPath, :remoteURL, "
                       ":normalizedRemote, :defaultBranch, :linkedAt, :linkMethodRaw, "
                       ":lastValidationError, :colorHex)")
            .arg(QLatin1String(kColumns)));
    bindFields(query, repo);
    if (!query.exec())
        return queryError(query.lastError());
    m_repos.append(repo);
    emit reposChanged();
    return std::nullopt;
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::update(const MonitoredRepo& repo) {
    if (!m_open)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::cannotOpen, m_filePath,
                                       QStringLiteral("the store is not open"));
    const qsizetype index = m_repos.indexOf(repo);
    if (index < 0)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::recordNotFound, m_filePath);
    if (m_repos.at(index).sameFields(repo))
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(
        QStringLiteral("UPDATE monitored_repo SET owner = :owner, name = :name, localPath = :localPath, "
                       "remoteURL = :remoteURL, normalizedRemote = :normalizedRemote, "
                       "defaultBranch = :defaultBranch, linkedAt = :linkedAt, "
                       "linkMethodRaw = :linkMethodRaw, lastValidationError = :lastValidationError, "
                       "colorHex = :colorHex WHERE id = :id"));
    bindFields(query, repo);
    if (!query.exec())
        return queryError(query.lastError());
    if (query.numRowsAffected() == 0)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::recordNotFound, m_filePath);
    m_repos[index] = repo;
    emit reposChanged();
    return std::nullopt;
}

std::optional<MonitoredRepoStoreError> MonitoredRepoStore::remove(const QUuid& id) {
    if (!m_open)
        return MonitoredRepoStoreError(MonitoredRepoStoreError::Kind::cannotOpen, m_filePath,
                                       QStringLiteral("the store is not open"));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM monitored_repo WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id.toString(QUuid::WithoutBraces));
    if (!query.exec())
        return queryError(query.lastError());
    const qsizetype removed = m_repos.removeIf([&id](const MonitoredRepo& repo) { return repo.id == id; });
    if (removed > 0 || query.numRowsAffected() > 0)
        emit reposChanged();
    return std::nullopt;
}

} // namespace quorvel
