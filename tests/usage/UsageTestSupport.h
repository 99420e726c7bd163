#pragma once

// Shared by the usage tests: a fake HOME holding the agent's credentials, the vendor's two
// requests answered by the loopback test server, and a clock the test moves.

#include "support/GitHubTestServer.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace quorvel::test {

inline const QByteArray kUsagePath = "/api/oauth/usage";
inline const QByteArray kMessagesPath = "/v1/messages";

// Writes ~/.claude/.credentials.json as the agent does, with a token valid for a day (or expired).
inline void writeCredentials(const TempHome& home, const QString& token, bool expired = false) {
    const qint64 expiresAt =
        QDateTime::currentDateTimeUtc().addSecs(expired ? -3600 : 86400).toMSecsSinceEpoch();
    const QJsonObject oauth{{"accessToken", token}, {"refreshToken", "r-" + token}, {"expiresAt", expiresAt}};
    home.write(".claude/.credentials.json",
               QJsonDocument(QJsonObject{{"claudeAiOauth", oauth}}).toJson(QJsonDocument::Compact));
}

inline CannedReply usageBody(double session, double weekly, const QString& sessionReset = {},
                             const QString& weeklyReset = {}) {
    QJsonObject five{{"utilization", session}};
    QJsonObject seven{{"utilization", weekly}};
    five.insert("resets_at", sessionReset.isEmpty() ? QJsonValue() : QJsonValue(sessionReset));
    seven.insert("resets_at", weeklyReset.isEmpty() ? QJsonValue() : QJsonValue(weeklyReset));
    return CannedReply::json(200, QJsonObject{{"five_hour", five}, {"seven_day", seven}, {"extra", 1}});
}

inline CannedReply rateLimitAnswer(int status, const QByteArray& session, const QByteArray& weekly,
                                   const QByteArray& sessionReset = {}, const QByteArray& weeklyReset = {}) {
    HeaderList headers;
    if (!session.isNull())
        headers.append({"anthropic-ratelimit-unified-5h-utilization", session});
    if (!weekly.isNull())
        headers.append({"anthropic-ratelimit-unified-7d-utilization", weekly});
    if (!sessionReset.isNull())
        headers.append({"anthropic-ratelimit-unified-5h-reset", sessionReset});
    if (!weeklyReset.isNull())
        headers.append({"anthropic-ratelimit-unified-7d-reset", weeklyReset});
    return CannedReply::json(status, QJsonObject{{"type", "message"}}, headers);
}

// A wall clock the test sets and moves.
struct TestClock {
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    void advance(qint64 seconds) { now = now.addSecs(seconds); }
};

// Waits until `condition` holds, running the event loop.
template <typename F>
bool waitUntil(F condition, int timeoutMs = 5000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace quorvel::test
