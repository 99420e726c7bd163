#pragma once

#include "app/UpdaterBridge.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class Preferences;

// What the settings window's updates pane uses of the updater: whether a check can start now
// (mirrored from the updater), the two automatic-update choices (kept by the updater, read and
// written straight through), the check itself and the date of the last one.
class UpdaterViewModel : public QObject {
    Q_OBJECT
public:
    explicit UpdaterViewModel(Preferences* preferences, UpdaterBridge::Options options = {},
                              QObject* parent = nullptr);

    UpdaterBridge* updaterController() const { return m_updater; }

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Why checking is not possible in this build, or none when it has a feed.
    std::optional<QString> unavailableReason() const;
    std::optional<QDateTime> lastCheckDate() const { return m_updater->lastUpdateCheckDate(); }

    bool automaticChecksEnabled() const { return m_updater->automaticallyChecksForUpdates(); }
    void setAutomaticChecksEnabled(bool enabled) { m_updater->setAutomaticallyChecksForUpdates(enabled); }
    bool automaticDownloadsEnabled() const { return m_updater->automaticallyDownloadsUpdates(); }
    void setAutomaticDownloadsEnabled(bool enabled) { m_updater->setAutomaticallyDownloadsUpdates(enabled); }

signals:
    void canCheckForUpdatesChanged();

private:
    void applyCanCheck(bool value);

    UpdaterBridge* m_updater;
    bool m_canCheckForUpdates = false;
};

} // namespace quorvel
