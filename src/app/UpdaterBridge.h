#pragma once

#include "app/UpdateFeed.h"
#include "model/SettingsKeys.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;
class QTimer;

namespace quorvel {

class Preferences;

// Where the updater looks and what it compares against; every field has a default for the app.
struct UpdaterOptions {
    std::optional<QUrl> feedUrl;      // none: the build's feed, or the environment's override
    QString currentVersion;           // empty: this build's version
    QString downloadFolder;           // empty: the user's download folder
    std::function<QDateTime()> clock; // empty: the system clock
    int wakeIntervalMs = 60 * 1000;   // how often the wall clock is looked at
};

// The app's own updater: reads a release feed, tells whether a newer version exists and, when
// asked to, downloads it into the user's download folder and checks it. It never installs
// anything. Checks run when the user asks, and once a day while automatic checks are on; the day
// is counted on the wall clock, so a check that fell due while the computer slept runs soon after
// it wakes. Without a usable feed address it only says that checking is unavailable.
class UpdaterBridge : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCheckIntervalSeconds = 24 * 60 * 60;

    enum class Phase { idle, checking, upToDate, available, downloading, downloaded, failed };
    Q_ENUM(Phase)

    using Options = UpdaterOptions;

    explicit UpdaterBridge(Preferences* preferences, Options options = {}, QObject* parent = nullptr);
    ~UpdaterBridge() override;

    // The build's feed, replaced by QUORVEL_UPDATE_FEED_URL from the environment (read once);
    // either only when https, or http to this computer. Empty when there is none.
    static QUrl configuredFeedUrl();
    // `refusal`: why the environment's address was not taken, when it was not.
    static QUrl feedUrlFrom(const QString& builtIn, const QProcessEnvironment& environment,
                            QString* refusal = nullptr);
    // Why QUORVEL_UPDATE_FEED_URL was refused; empty when it was not set or was taken.
    static QString configuredFeedRefusal();
    static QString buildVersion();

    bool hasFeed() const { return m_feedUrl.isValid(); }
    // Why the feed address this updater was given was refused; empty when none was.
    QString feedRefusal() const { return m_feedRefusal; }
    QUrl feedUrl() const { return m_feedUrl; }
    QString currentVersion() const { return m_currentVersion; }
    bool canCheckForUpdates() const { return m_canCheck; }
    std::optional<QDateTime> lastUpdateCheckDate() const;

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool enabled);

    Phase phase() const { return m_phase; }
    // The newer release the last check found.
    std::optional<UpdateRelease> availableRelease() const { return m_release; }
    // Where the downloaded file is, once it is there and checked.
    QString downloadedFile() const { return m_downloadedFile; }
    // Why the last check or download failed.
    QString failure() const { return m_failure; }

    // A check the user asked for; ignored while one runs or without a feed.
    void checkForUpdates();
    QCoro::Task<> runCheck();
    // Opens the available release's page in the browser (https only).
    bool openDownloadPage() const;

signals:
    void canCheckForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void stateChanged();
    // A check the app ran by itself found a newer version.
    void updateFoundByItself();

private:
    struct Fetched {
        QByteArray body;
        QString failure;
    };

    QDateTime now() const;
    void armSchedule();
    void checkIfDue();
    void setPhase(Phase phase);
    void fail(const QString& reason);
    QCoro::Task<> check(bool userInitiated);
    QCoro::Task<Fetched> fetchFeed();
    QCoro::Task<> download(UpdateRelease release);
    QString destinationFor(const UpdateRelease& release, bool* alreadyThere) const;
    void updateCanCheck();
    // The last check's result as kept by an earlier run, when it still holds for this version.
    void restoreLastResult();

    Preferences* m_preferences;
    QUrl m_feedUrl;
    QString m_feedRefusal;
    QString m_currentVersion;
    QString m_downloadFolder;
    std::function<QDateTime()> m_clock;
    QTimer* m_wake;
    Phase m_phase = Phase::idle;
    bool m_busy = false;
    bool m_canCheck = false;
    std::optional<UpdateRelease> m_release;
    QString m_downloadedFile;
    QString m_failure;
};

} // namespace quorvel
