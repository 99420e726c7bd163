#pragma once

#include "model/SettingsKeys.h"
#include "model/Usage.h"
#include "sessions/NotificationCenter.h"
#include "usage/UsageParsing.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace quorvel {

class Preferences;

// Whether the Claude Code sign-in can be used for the usage figures.
enum class AuthStatus { unknown, authenticated, expired, noCredentials };

// How much of the Claude plan's 5-hour and 7-day windows the user has used: borrows the Claude
// Code sign-in, asks the vendor's API (the usage request, else the messages request whose
// rate-limit headers carry the figures), polls while the display is on and notifies once per
// threshold and period. Holds the usage display's preferences. Main thread; one per process,
// owned by the coordinator.
//
// The agent's token goes only into the Authorization header of requests to the API base; it is
// never logged, shown, stored or put into a URL.
class UsageService : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalSeconds = 300;
    // A stored interval below this is read as the default: a loop of requests every few seconds
    // would spend the user's plan.
    static constexpr int kShortestIntervalSeconds = 60;
    static constexpr qint64 kEndpointDecisionSeconds = 86400;
    static constexpr qint64 kRecentFiguresSeconds = 60;
    // Longest wait between two looks at the wall clock while polling: a cycle that fell due while
    // the computer slept runs at most this long after waking.
    static constexpr int kLongestCheckWaitMs = 30000;
    static constexpr int kRequestTimeoutMs = 30000;

    struct Options {
        // The vendor's API; configuredApiBase() when empty. Must pass isAcceptableServiceBase.
        QUrl apiBase;
        // The wall clock (tests set their own).
        std::function<QDateTime()> clock;
        // Longest wait between two looks at that clock while polling.
        int longestCheckWaitMs = kLongestCheckWaitMs;
    };

    explicit UsageService(Preferences* preferences, QObject* parent = nullptr);
    UsageService(Preferences* preferences, Options options, QObject* parent = nullptr);
    ~UsageService() override;

    // The build's API base, replaced by QUORVEL_USAGE_API_URL when that is https or http to
    // loopback; read once.
    static QUrl configuredApiBase();
    static QUrl apiBaseFromEnvironment(const QProcessEnvironment& environment);
    QUrl apiBase() const { return m_apiBase; }

    // Where threshold notifications go (none: they are dropped).
    void setNotificationCenter(NotificationCenter* center) { m_notificationCenter = center; }

    // ---- observed state ----
    const std::optional<UsageData>& usageData() const { return m_usageData; }
    AuthStatus authStatus() const { return m_authStatus; }
    void setAuthStatus(AuthStatus status);
    bool isLoading() const { return m_isLoading; }
    // Why the last refresh gave no figures although a request was answered (the server refused
    // it); empty after a refresh with figures.
    const QString& lastError() const { return m_lastError; }

    // ---- preferences (written on every assignment; observers hear only of changes) ----
    bool showUsage() const { return m_showUsage; }
    void setShowUsage(bool value);
    int refreshIntervalSeconds() const { return m_refreshIntervalSeconds; }
    void setRefreshIntervalSeconds(int value);
    // The pause polling uses: the stored interval, or the default for one under a minute.
    int effectiveIntervalSeconds() const;
    bool notifyAt75() const { return m_notifyAt75; }
    void setNotifyAt75(bool value);
    bool notifyAt90() const { return m_notifyAt90; }
    void setNotifyAt90(bool value);
    bool notifyAt95() const { return m_notifyAt95; }
    void setNotifyAt95(bool value);
    UsageDisplayStyle displayStyle() const { return m_displayStyle; }
    void setDisplayStyle(UsageDisplayStyle value);

    // ---- refreshing ----
    // A refresh unless the display is off or the figures are under a minute old; returns at once.
    void refreshUsage();
    // One complete refresh; returns at once when one is running.
    QCoro::Task<void> fetchUsage();

    // ---- polling ----
    // Replaces any running loop (aborting its request) with one that refreshes now and then once
    // per interval, the interval counted on the wall clock from the end of each refresh.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_polling; }

    // ---- thresholds ----
    QList<int> enabledThresholds() const;
    void checkUsageThresholds(const ParsedUsage& usage);
    void postUsageNotification(const QString& title, const QString& body);

    // The request state the next refresh decides on.
    std::optional<bool> useOAuthEndpoint() const { return m_useOAuthEndpoint; }
    QDateTime endpointCheckDate() const { return m_endpointCheckDate; }
    QSet<int> firedSessionThresholds() const { return m_firedSessionThresholds; }
    QSet<int> firedWeeklyThresholds() const { return m_firedWeeklyThresholds; }

signals:
    void usageDataChanged();
    void authStatusChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void showUsageChanged();
    void refreshIntervalSecondsChanged();
    void notifyAt75Changed();
    void notifyAt90Changed();
    void notifyAt95Changed();
    void displayStyleChanged();

private:
    struct Outcome {
        std::optional<ParsedUsage> usage;
        // The request was aborted by a restart or stop of polling.
        bool cancelled = false;
        // The HTTP status of an answer, 0 when none came.
        int status = 0;
    };

    QCoro::Task<Outcome> fetchOAuthUsage(QString token);
    QCoro::Task<Outcome> probeRateLimitHeaders(QString token);
    QCoro::Task<Outcome> send(QNetworkRequest request, QByteArray verb, QByteArray body, bool headersOnly);
    QCoro::Task<void> runCycle(quint64 generation);
    void scheduleCheck();
    void checkDue();
    void abortRequest();
    void applyFigures(const ParsedUsage& usage);
    void setUsageData(const std::optional<UsageData>& data);
    void setLoading(bool loading);
    void setLastError(const QString& error);
    QDateTime now() const { return m_clock(); }

    Preferences* m_preferences;
    QUrl m_apiBase;
    std::function<QDateTime()> m_clock;
    QPointer<NotificationCenter> m_notificationCenter;

    std::optional<UsageData> m_usageData;
    AuthStatus m_authStatus = AuthStatus::unknown;
    bool m_isLoading = false;
    QString m_lastError;
    bool m_showUsage = false;
    int m_refreshIntervalSeconds = kDefaultIntervalSeconds;
    bool m_notifyAt75 = false;
    bool m_notifyAt90 = false;
    bool m_notifyAt95 = false;
    UsageDisplayStyle m_displayStyle = UsageDisplayStyle::hero;
    std::optional<bool> m_useOAuthEndpoint;
    QDateTime m_endpointCheckDate;

    bool m_polling = false;
    quint64 m_generation = 0;
    QDateTime m_dueAt;
    int m_longestCheckWaitMs = kLongestCheckWaitMs;
    QTimer m_checkTimer;
    QPointer<QNetworkReply> m_request;

    QSet<int> m_firedSessionThresholds;
    QSet<int> m_firedWeeklyThresholds;
    QDateTime m_lastSessionResetDate;
    QDateTime m_lastWeeklyResetDate;
};

} // namespace quorvel
