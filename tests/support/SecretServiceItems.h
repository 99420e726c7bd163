#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace quorvel::test {

// Direct access to the Secret Service of the test session bus (blocking calls, tests only):
// places items as another program would, and counts or removes them.
namespace SecretServiceItems {

// Creates (or replaces) an item in the default collection; false when the service refused.
bool create(const QMap<QString, QString>& attributes, const QByteArray& secret,
            const QString& label = QStringLiteral("test item"));
// Number of items (locked or not) whose attributes include all of `attributes`.
int count(const QMap<QString, QString>& attributes);
// Deletes every item whose attributes include all of `attributes`.
void removeAll(const QMap<QString, QString>& attributes);
// Locks the default collection (as the desktop does after a while, or at a suspend); false when
// the service refused.
bool lockDefaultCollection();
// Unlocks it with its password, without a prompt (gnome-keyring's own interface for that).
bool unlockDefaultCollection(const QByteArray& password);

} // namespace SecretServiceItems

} // namespace quorvel::test
