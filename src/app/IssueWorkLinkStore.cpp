#include "app/IssueWorkLinkStore.h"

#include "model/SessionKey.h"
#include "model/StoredValues.h"
#include "system/AtomicFileWrite.h"
#include "system/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

namespace quorvel {

namespace {

// 1 January of year 1, 00:00:00 UTC: the creation time of links migrated from the legacy form.
QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace

IssueWorkLinkStore::IssueWorkLinkStore(Preferences* preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    migrateIssueSessionLinks();
    loadIssueWorkLinks();
}

QString IssueWorkLinkStore::linkKey(const QString& repoFullName, qint64 issueNumber) {
    return repoFullName + QLatin1Char('#') + QString::number(issueNumber);
}

void IssueWorkLinkStore::setLinks(const LinkMap& links) {
    const bool changed = links != m_links;
    m_links = links;
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        m_unreadable.remove(it.key());
    saveIssueWorkLinks();
    if (changed)
        emit linksChanged();
}

void IssueWorkLinkStore::setLink(const QString& key, const IssueWorkLink& link) {
    m_links.insert(key, link);
    m_unreadable.remove(key);
    saveIssueWorkLinks();
    emit linksChanged();
}

std::optional<IssueWorkLink> IssueWorkLinkStore::link(const QString& key) const {
    const auto it = m_links.constFind(key);
    if (it == m_links.constEnd())
        return std::nullopt;
    return *it;
}

QString IssueWorkLinkStore::unreadableBackupPath() const {
    const QString folder =
        m_preferences ? QFileInfo(m_preferences->filePath()).absolutePath() : QDir::tempPath();
    return folder + QStringLiteral("/issueWorkLinks.unreadable.json");
}

QString IssueWorkLinkStore::unreadableEntriesBackupPath() const {
    const QString folder =
        m_preferences ? QFileInfo(m_preferences->filePath()).absolutePath() : QDir::tempPath();
    return folder + QStringLiteral("/issueWorkLinks.unreadable-entries.json");
}

std::optional<IssueWorkLinkStore::DecodedLinks> IssueWorkLinkStore::decodeLinks(const QVariant& stored) {
    const auto object = storedJsonObject(stored);
    if (!object)
        return std::nullopt;
    DecodedLinks decoded;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        std::optional<IssueWorkLink> link;
        if (it->isObject())
            link = IssueWorkLink::fromJson(it->toObject());
        if (link)
            decoded.links.insert(it.key(), *link);
        else
            decoded.unreadable.insert(it.key(), *it);
    }
    return decoded;
}

void IssueWorkLinkStore::keepUnreadableEntriesAside(const QJsonObject& entries) {
    if (entries.isEmpty())
        return;
    // Gathered into one object: an entry kept aside on an earlier start stays there.
    const QString path = unreadableEntriesBackupPath();
    QJsonObject kept;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = existing.readAll();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (!document.isObject() && !bytes.trimmed().isEmpty())
            return; // not ours to replace
        kept = document.object();
    }
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        kept.insert(it.key(), *it);
    if (const auto failure = writeFileAtomically(path, QJsonDocument(kept).toJson(QJsonDocument::Indented)))
        qWarning("Unreadable issue work links could not be kept in %s: %s", qUtf8Printable(path),
                 qUtf8Printable(*failure));
}

QJsonObject IssueWorkLinkStore::encodeLinks(const LinkMap& links) {
    QJsonObject object;
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        object.insert(it.key(), it->toJson());
    return object;
}

void IssueWorkLinkStore::saveIssueWorkLinks() {
    if (!m_preferences)
        return;
    QJsonObject stored = encodeLinks(m_links);
    for (auto it = m_unreadable.constBegin(); it != m_unreadable.constEnd(); ++it) {
        if (!stored.contains(it.key()))
            stored.insert(it.key(), *it);
    }
    m_preferences->setValue(QLatin1String(kIssueWorkLinksKey), stored.toVariantMap());
}

void IssueWorkLinkStore::loadIssueWorkLinks() {
    if (!m_preferences || !m_preferences->contains(QLatin1String(kIssueWorkLinksKey)))
        return;
    const QVariant stored = m_preferences->value(QLatin1String(kIssueWorkLinksKey));
    const auto decoded = decodeLinks(stored);
    if (!decoded) {
        // The next save replaces the stored value; keep what could not be read beside the
        // preferences so that it is not lost.
        if (const auto failure = writeFileAtomically(unreadableBackupPath(), storedJsonBytes(stored)))
            qWarning("Unreadable issue work links could not be kept in %s: %s",
                     qUtf8Printable(unreadableBackupPath()), qUtf8Printable(*failure));
        return;
    }
    // Each link that cannot be read goes aside by itself; the others are used.
    keepUnreadableEntriesAside(decoded->unreadable);
    m_unreadable = decoded->unreadable;
    setLinks(decoded->links);
    migrateIssueWorkLinkKeys();
}

void IssueWorkLinkStore::migrateIssueWorkLinkKeys() {
    bool changed = false;
    const QStringList keys = m_links.keys();
    for (const QString& key : keys) {
        IssueWorkLink link = m_links.value(key);
        if (!link.sessionID || parseSessionKey(*link.sessionID))
            continue;
        link.sessionID = QStringLiteral("claude:") + *link.sessionID;
        setLink(key, link);
        changed = true;
    }
    if (changed)
        saveIssueWorkLinks();
}

void IssueWorkLinkStore::migrateIssueSessionLinks() {
    if (!m_preferences || !m_preferences->contains(QLatin1String(kLegacyIssueSessionLinksKey)))
        return;
    const auto legacy = storedJsonObject(m_preferences->value(QLatin1String(kLegacyIssueSessionLinksKey)));
    if (!legacy)
        return;
    LinkMap migrated;
    for (auto repo = legacy->constBegin(); repo != legacy->constEnd(); ++repo) {
        if (!repo->isObject())
            return;
        const QJsonObject sessions = repo->toObject();
        for (auto entry = sessions.constBegin(); entry != sessions.constEnd(); ++entry) {
            bool isNumber = false;
            const qint64 number = entry.key().toLongLong(&isNumber);
            if (!isNumber || !entry->isString())
                return; // undecodable: the legacy value stays for a later try
            IssueWorkLink link;
            link.repoFullName = repo.key();
            link.issueNumber = number;
            link.branchName = QStringLiteral("feat/") + QString::number(number) + QStringLiteral("-migrated");
            link.sessionID = entry->toString();
            link.createdAt = distantPast();
            link.isSessionConfirmed = false;
            migrated.insert(linkKey(repo.key(), number), link);
        }
    }
    if (!migrated.isEmpty()) {
        // Links already stored under the current key win over migrated ones for the same issue.
        if (m_preferences->contains(QLatin1String(kIssueWorkLinksKey))) {
            const auto existing = decodeLinks(m_preferences->value(QLatin1String(kIssueWorkLinksKey)));
            if (existing) {
                QJsonObject stored = encodeLinks(migrated);
                for (auto it = existing->links.constBegin(); it != existing->links.constEnd(); ++it)
                    stored.insert(it.key(), it->toJson());
                // Entries that cannot be read stay as they are; the load keeps them aside.
                for (auto it = existing->unreadable.constBegin(); it != existing->unreadable.constEnd(); ++it)
                    stored.insert(it.key(), *it);
                m_preferences->setValue(QLatin1String(kIssueWorkLinksKey), stored.toVariantMap());
            }
            // An unreadable current value is left for the load, which keeps it aside; the
            // legacy links then stay too.
            else
                return;
        } else {
            m_preferences->setValue(QLatin1String(kIssueWorkLinksKey), encodeLinks(migrated).toVariantMap());
        }
    }
    m_preferences->remove(QLatin1String(kLegacyIssueSessionLinksKey));
}

} // namespace quorvel
