#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace quorvel {

// One release a feed offers: its version, the page to get it from and the file itself.
struct UpdateRelease {
    QString version;
    QString title;
    QUrl downloadPage; // the item's link; the file's address when it has none
    QUrl fileUrl;      // the enclosure
    qint64 length = 0; // 0: not given
    QByteArray sha256; // lower-case hex; empty: not given

    bool operator==(const UpdateRelease&) const = default;
};

// Versions compare part by part ("1.10" after "1.9"; "1.2" equals "1.2.0"): -1, 0 or 1, or none
// when either is not a dotted row of numbers.
std::optional<int> compareVersions(const QString& a, const QString& b);

// The releases of an RSS 2.0 feed whose items carry a version and an enclosure (url, length, an
// optional SHA-256); the version is an item element or enclosure attribute named "version" in any
// namespace, the hash one named "sha256". Items without a readable version, file address or hash
// are left out. A document that is not an RSS 2.0 feed gives the reason instead.
std::variant<QList<UpdateRelease>, QString> parseUpdateFeed(const QByteArray& document);

// The newest release later than `currentVersion`, or none.
std::optional<UpdateRelease> newestReleaseAfter(const QList<UpdateRelease>& releases,
                                                const QString& currentVersion);

} // namespace quorvel
