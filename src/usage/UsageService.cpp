#include "usage/UsageService.h"

#include "sessions/NotificationCenter.h"
#include "system/ClaudeCredentialsReader.h"
#include "system/Preferences.h"
#include "system/SharedNetwork.h"
#include "system/StartTask.h"
#include "usage/UsageFigures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

const char* const kCancelledProperty = "quorvelUsageCancelled";

QUrl endpoint(const QUrl& base, const QString& path) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + path, QUrl::StrictMode);
}

// A stored interval counts only as an integer number.
std::optional<int> storedInterval(const QVariant& value) {
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
        return std::nullopt;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 2e9)
            return static_cast<int>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

UsageService::UsageService(Preferences* preferences, QObject* parent)
    : UsageService(preferences, Options{}, parent) {}

UsageService::UsageService(Preferences* preferences, Options options, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_apiBase(options.apiBase.isEmpty() ? configuredApiBase() : options.apiBase)
    , m_clock(options.clock ? std::move(options.clock) : [] { return QDateTime::currentDateTimeUtc(); })
    , m_longestCheckWaitMs(options.longestCheckWaitMs) {
    if (!isAcceptableServiceBase(m_apiBase)) {
        qWarning("Usage API base refused: only https, or http to this computer, is accepted");
        m_apiBase = QUrl();
    }
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &UsageService::checkDue);

    // Read without writing back or starting anything.
    Preferences& p = *m_preferences;
    m_showUsage = p.boolean(QLatin1String(kShowUsageKey), false);
    if (const auto interval = storedInterval(p.value(QLatin1String(kUsageRefreshIntervalKey))))
        m_refreshIntervalSeconds = *interval;
    m_notifyAt75 = p.boolean(QLatin1String(kUsageNotify75Key), false);
    m_notifyAt90 = p.boolean(QLatin1String(kUsageNotify90Key), false);
    m_notifyAt95 = p.boolean(QLatin1String(kUsageNotify95Key), false);
    const QVariant style = p.value(QLatin1String(kUsageDisplayStyleKey));
    m_displayStyle = style.typeId() == QMetaType::QString && style.toString() == QLatin1String("hairline")
                         ? UsageDisplayStyle::hairline
                         : UsageDisplayStyle::hero;
}

UsageService::~UsageService() {
    ++m_generation;
    abortRequest();
}

QUrl UsageService::configuredApiBase() {
    static const QUrl base = apiBaseFromEnvironment(QProcessEnvironment::systemEnvironment());
    return base;
}

QUrl UsageService::apiBaseFromEnvironment(const QProcessEnvironment& environment) {
    const QUrl builtIn(QStringLiteral(QUORVEL_USAGE_API_BASE), QUrl::StrictMode);
    const QString value = environment.value(QStringLiteral("QUORVEL_USAGE_API_URL")).trimmed();
    if (value.isEmpty())
        return builtIn;
    const QUrl url(value, QUrl::StrictMode);
    if (!isAcceptableServiceBase(url)) {
        qWarning("QUORVEL_USAGE_API_URL ignored: only https, or http to this computer, is accepted");
        return builtIn;
    }
    return url;
}

// ---- observed state ----

void UsageService::setAuthStatus(AuthStatus status) {
    if (m_authStatus == status)
        return;
    m_authStatus = status;
    emit authStatusChanged();
}

void UsageService::setUsageData(const std::optional<UsageData>& data) {
    if (m_usageData == data)
        return;
    m_usageData = data;
    emit usageDataChanged();
}

void UsageService::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void UsageService::setLastError(const QString& error) {
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

// ---- preferences ----

void UsageService::setShowUsage(bool value) {
    const bool changed = m_showUsage != value;
    m_showUsage = value;
    m_preferences->setValue(QLatin1String(kShowUsageKey), value);
    if (changed)
        emit showUsageChanged();
    if (value)
        startPolling();
    else
        stopPolling();
}

void UsageService::setRefreshIntervalSeconds(int value) {
    const bool changed = m_refreshIntervalSeconds != value;
    m_refreshIntervalSeconds = value;
    m_preferences->setValue(QLatin1String(kUsageRefreshIntervalKey), value);
    if (changed)
        emit refreshIntervalSecondsChanged();
    if (m_showUsage) {
        stopPolling();
        startPolling();
    }
}

int UsageService::effectiveIntervalSeconds() const {
    return m_refreshIntervalSeconds < kShortestIntervalSeconds ? kDefaultIntervalSeconds
                                                               : m_refreshIntervalSeconds;
}

void UsageService::setNotifyAt75(bool value) {
    const bool changed = m_notifyAt75 != value;
    m_notifyAt75 = value;
    m_preferences->setValue(QLatin1String(kUsageNotify75Key), value);
    if (changed)
        emit notifyAt75Changed();
}

void UsageService::setNotifyAt90(bool value) {
    const bool changed = m_notifyAt90 != value;
    m_notifyAt90 = value;
    m_preferences->setValue(QLatin1String(kUsageNotify90Key), value);
    if (changed)
        emit notifyAt90Changed();
}

void UsageService::setNotifyAt95(bool value) {
    const bool changed = m_notifyAt95 != value;
    m_notifyAt95 = value;
    m_preferences->setValue(QLatin1String(kUsageNotify95Key), value);
    if (changed)
        emit notifyAt95Changed();
}

void UsageService::setDisplayStyle(UsageDisplayStyle value) {
    const bool changed = m_displayStyle != value;
    m_displayStyle = value;
    m_preferences->setValue(QLatin1String(kUsageDisplayStyleKey), rawValue(value));
    if (changed)
        emit displayStyleChanged();
}

// ---- refreshing ----

void UsageService::refreshUsage() {
    if (!m_showUsage)
        return;
    if (m_usageData && m_usageData->lastUpdated.secsTo(now()) < kRecentFiguresSeconds)
        return;
    startTask(this, "fetch usage figures", fetchUsage());
}

QCoro::Task<void> UsageService::fetchUsage() {
    if (m_isLoading)
        co_return;
    setLoading(true);
    QPointer<UsageService> self(this);

    const std::optional<QString> token = co_await ClaudeCredentialsReader::accessToken();
    if (!self)
        co_return;
    if (!token) {
        const bool expired = co_await ClaudeCredentialsReader::isTokenExpired();
        if (!self)
            co_return;
        setAuthStatus(expired ? AuthStatus::expired : AuthStatus::noCredentials);
        setUsageData(std::nullopt);
        setLastError(QString());
        setLoading(false);
        co_return;
    }
    setAuthStatus(AuthStatus::authenticated);

    if (m_endpointCheckDate.isValid() && m_endpointCheckDate.secsTo(now()) > kEndpointDecisionSeconds)
        m_useOAuthEndpoint.reset();

    if (m_useOAuthEndpoint != false) {
        const QString usageToken = *token;
        const Outcome usage = co_await fetchOAuthUsage(usageToken);
        if (!self)
            co_return;
        if (usage.cancelled) {
            // Stopped, not failed: the endpoint choice stays as it was.
            setLoading(false);
            co_return;
        }
        if (usage.usage) {
            m_useOAuthEndpoint = true;
            m_endpointCheckDate = now();
            applyFigures(*usage.usage);
            setLoading(false);
            co_return;
        }
        m_useOAuthEndpoint = false;
        m_endpointCheckDate = now();
    }

    const QString messagesToken = *token;
    const Outcome messages = co_await probeRateLimitHeaders(messagesToken);
    if (!self)
        co_return;
    if (messages.usage) {
        applyFigures(*messages.usage);
    } else if (messages.status >= 400) {
        setLastError(QStringLiteral("The usage server refused the request (HTTP %1).").arg(messages.status));
    }
    setLoading(false);
}

void UsageService::applyFigures(const ParsedUsage& usage) {
    setUsageData(usage.data);
    setLastError(QString());
    checkUsageThresholds(usage);
}

QCoro::Task<UsageService::Outcome> UsageService::fetchOAuthUsage(QString token) {
    QNetworkRequest request(endpoint(m_apiBase, QStringLiteral("/api/oauth/usage")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    request.setRawHeader("User-Agent", "claude-code/2.0.31");
    request.setRawHeader("Accept", "application/json");
    QByteArray verb("GET");
    QByteArray body;
    co_return co_await send(request, verb, body, false);
}

QCoro::Task<UsageService::Outcome> UsageService::probeRateLimitHeaders(QString token) {
    QNetworkRequest request(endpoint(m_apiBase, QStringLiteral("/v1/messages")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", "claude-code/2.1.5");
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    request.setRawHeader("anthropic-version", "2023-06-01");
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
                              {QStringLiteral("content"), QStringLiteral("hi")}};
    const QJsonObject payload{{QStringLiteral("model"), QStringLiteral("claude-haiku-4-5-20251001")},
                              {QStringLiteral("max_tokens"), 1},
                              {QStringLiteral("messages"), QJsonArray{message}}};
    QByteArray verb("POST");
    QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    co_return co_await send(request, verb, body, true);
}

QCoro::Task<UsageService::Outcome> UsageService::send(QNetworkRequest request, QByteArray verb,
                                                      QByteArray body, bool headersOnly) {
    Outcome outcome;
    if (!m_apiBase.isValid())
        co_return outcome;
    QPointer<UsageService> self(this);
    request.setTransferTimeout(kRequestTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager* manager = sharedNetworkAccessManager();
    QPointer<QNetworkReply> reply = verb == "GET" ? manager->get(request) : manager->post(request, body);
    m_request = reply;
    co_await reply.data();
    if (!reply) {
        outcome.cancelled = true;
        co_return outcome;
    }
    reply->deleteLater();
    if (self && self->m_request == reply)
        self->m_request = nullptr;
    if (reply->property(kCancelledProperty).toBool()) {
        outcome.cancelled = true;
        co_return outcome;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return outcome; // no answer: transport failure or time-out
    outcome.status = status.toInt();
    const QDateTime answered = self ? self->now() : QDateTime::currentDateTimeUtc();
    if (headersOnly)
        outcome.usage = parseRateLimitHeaders(outcome.status, reply->rawHeaderPairs(), answered);
    else if (outcome.status == 200)
        outcome.usage = parseUsageResponse(reply->readAll(), answered);
    co_return outcome;
}

void UsageService::abortRequest() {
    if (QNetworkReply* reply = m_request) {
        m_request = nullptr;
        reply->setProperty(kCancelledProperty, true);
        reply->abort();
    }
}

// ---- polling ----

void UsageService::startPolling() {
    stopPolling();
    m_polling = true;
    startTask(this, "poll usage figures", runCycle(m_generation));
}

void UsageService::stopPolling() {
    ++m_generation;
    m_polling = false;
    m_checkTimer.stop();
    abortRequest();
}

QCoro::Task<void> UsageService::runCycle(quint64 generation) {
    QPointer<UsageService> self(this);
    co_await fetchUsage();
    if (!self || generation != m_generation || !m_polling)
        co_return;
    m_dueAt = now().addSecs(effectiveIntervalSeconds());
    scheduleCheck();
}

void UsageService::scheduleCheck() {
    const qint64 wait = std::clamp<qint64>(now().msecsTo(m_dueAt), 0, m_longestCheckWaitMs);
    m_checkTimer.start(std::chrono::milliseconds(wait));
}

void UsageService::checkDue() {
    if (!m_polling)
        return;
    if (now() >= m_dueAt)
        startTask(this, "poll usage figures", runCycle(m_generation));
    else
        scheduleCheck();
}

// ---- thresholds ----

QList<int> UsageService::enabledThresholds() const {
    QList<int> thresholds;
    if (m_notifyAt75)
        thresholds.append(75);
    if (m_notifyAt90)
        thresholds.append(90);
    if (m_notifyAt95)
        thresholds.append(95);
    return thresholds;
}

void UsageService::checkUsageThresholds(const ParsedUsage& usage) {
    const QList<int> thresholds = enabledThresholds();
    if (thresholds.isEmpty())
        return;
    const UsageData& data = usage.data;
    // A reset time the server did not send is made up from the clock: it says nothing about a new
    // period (else every refresh would notify again).
    const auto followReset = [](const QDateTime& reset, bool sent, QDateTime& last, QSet<int>& fired) {
        if (!sent)
            return;
        if (last.isValid() && last.secsTo(reset) > 300)
            fired.clear();
        last = reset;
    };
    followReset(data.sessionResetDate, usage.sessionResetSent, m_lastSessionResetDate,
                m_firedSessionThresholds);
    followReset(data.weeklyResetDate, usage.weeklyResetSent, m_lastWeeklyResetDate, m_firedWeeklyThresholds);

    const double session = sessionPercentage(data, now());
    const double weekly = weeklyPercentage(data);
    for (const int t : thresholds) {
        if (session >= t && !m_firedSessionThresholds.contains(t)) {
            m_firedSessionThresholds.insert(t);
            postUsageNotification(QStringLiteral("Session Usage at %1%").arg(t),
                                  QStringLiteral("Your 5-hour session usage has reached %1%.").arg(t));
        }
        if (weekly >= t && !m_firedWeeklyThresholds.contains(t)) {
            m_firedWeeklyThresholds.insert(t);
            postUsageNotification(QStringLiteral("Weekly Usage at %1%").arg(t),
                                  QStringLiteral("Your 7-day weekly usage has reached %1%.").arg(t));
        }
    }
}

void UsageService::postUsageNotification(const QString& title, const QString& body) {
    if (!m_notificationCenter)
        return;
    NotificationRequest request;
    request.identifier = QStringLiteral("claude-usage-") + title;
    request.content.title = title;
    request.content.body = body;
    request.content.defaultSound = true;
    m_notificationCenter->add(request);
}

} // namespace quorvel
