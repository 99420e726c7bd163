#pragma once

#include "model/IssueWorkLink.h"
#include "model/SettingsKeys.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quorvel {

class Preferences;

// The application's one set of issue work links, keyed by link key ("owner/name#42"), kept in the
// user defaults under "issueWorkLinks" as one JSON object. Every board window reads and writes
// this same object, so no window can overwrite links another one wrote.
//
// Construction moves legacy links ("issueSessionLinks") in, loads the stored links and makes every
// stored session value a session key. Every assignment is written at once.
class IssueWorkLinkStore : public QObject {
    Q_OBJECT
public:
    using LinkMap = QMap<QString, IssueWorkLink>;

    explicit IssueWorkLinkStore(Preferences* preferences, QObject* parent = nullptr);

    static QString linkKey(const QString& repoFullName, qint64 issueNumber);

    const LinkMap& links() const { return m_links; }
    // Replaces every link. Always written; observers hear of it only when something changed.
    void setLinks(const LinkMap& links);
    // Stores one link under its key (replacing any), written and announced on every call.
    void setLink(const QString& key, const IssueWorkLink& link);
    std::optional<IssueWorkLink> link(const QString& key) const;
    std::optional<IssueWorkLink> workLink(const QString& repoFullName, qint64 issueNumber) const {
        return link(linkKey(repoFullName, issueNumber));
    }

    // Where a stored value that is not an object of links is kept aside before it can be
    // overwritten.
    QString unreadableBackupPath() const;
    // Where single links that fail to decode are kept aside (one JSON object under their keys,
    // gathered over time); the other links stay usable, and the stored value keeps such an entry
    // until a link is stored under its key.
    QString unreadableEntriesBackupPath() const;

    // The stored form decoded entry by entry: the links, and the entries that failed to decode
    // as they were stored. None when the value is not an object (or its JSON text) at all.
    struct DecodedLinks {
        LinkMap links;
        QJsonObject unreadable;
    };
    static std::optional<DecodedLinks> decodeLinks(const QVariant& stored);
    static QJsonObject encodeLinks(const LinkMap& links);

signals:
    void linksChanged();

private:
    void migrateIssueSessionLinks();
    void loadIssueWorkLinks();
    void migrateIssueWorkLinkKeys();
    void saveIssueWorkLinks();
    void keepUnreadableEntriesAside(const QJsonObject& entries);

    QPointer<Preferences> m_preferences;
    LinkMap m_links;
    // Stored entries that failed to decode, written back as they were until a link takes their key.
    QJsonObject m_unreadable;
};

} // namespace quorvel
