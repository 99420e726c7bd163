// The usage service's requests against a loopback stand-in for the vendor's API: the two
// answers' parsers, which request a refresh sends, the day-long endpoint choice, sign-in states,
// the refresh throttle, the stored preferences, and that the agent's token goes nowhere but the
// Authorization header.
#include "support/TestMain.h"
#include "usage/UsageService.h"

#include "support/CapturedStdout.h"
#include "support/PrivateSessionBus.h"
#include "system/Preferences.h"
#include "usage/UsageTestSupport.h"

#include <QtTest>

#include <memory>

namespace usage_requests_test {

using namespace quorvel;
using namespace quorvel::test;

// Every message Qt or the app logs, at every level.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_logLines.append(message);
    if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, message);
}

class UsageRequestsTest : public QObject {
    Q_OBJECT

    struct Setup {
        TempHome home;
        GitHubTestServer server;
        TestClock clock;
        Preferences preferences{home.filePath("config/prefs.json")};
        std::unique_ptr<UsageService> service;

        Setup() {
            UsageService::Options options;
            options.apiBase = server.url();
            options.clock = [this] { return clock.now; };
            service = std::make_unique<UsageService>(&preferences, options);
        }
        void refresh() {
            QSignalSpy loading(service.get(), &UsageService::isLoadingChanged);
            service->fetchUsage();
            QVERIFY(waitUntil([&] { return !service->isLoading(); }));
        }
    };

    PrivateSessionBus m_bus;

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        g_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void usageResponseParsing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("session");
        QTest::addColumn<qint64>("sessionResetIn");
        QTest::addColumn<bool>("sessionResetSent");
        const QByteArray week = R"("seven_day":{"utilization":10,"resets_at":"2026-03-05T00:00:00Z"})";
        QTest::newRow("fraction")
            << R"({"five_hour":{"utilization":42.5,"resets_at":"2026-03-02T14:00:00Z"},)" + week + "}" << true
            << 0.425 << qint64(7200) << true;
        QTest::newRow("integer")
            << R"({"five_hour":{"utilization":42,"resets_at":"2026-03-02T14:00:00.123456+00:00"},)" + week +
                   "}"
            << true << 0.42 << qint64(7200) << true;
        QTest::newRow("null reset") << R"({"five_hour":{"utilization":1,"resets_at":null},)" + week + "}"
                                    << true << 0.01 << qint64(18000) << false;
        QTest::newRow("reset not ISO")
            << R"({"five_hour":{"utilization":1,"resets_at":"tomorrow"},)" + week + "}" << true << 0.01
            << qint64(18000) << false;
        QTest::newRow("reset without zone")
            << R"({"five_hour":{"utilization":1,"resets_at":"2026-03-02T14:00:00"},)" + week + "}" << true
            << 0.01 << qint64(18000) << false;
        QTest::newRow("utilization null")
            << R"({"five_hour":{"utilization":null},)" + week + "}" << false << 0.0 << qint64(0) << false;
        QTest::newRow("utilization text")
            << R"({"five_hour":{"utilization":"42"},)" + week + "}" << false << 0.0 << qint64(0) << false;
        QTest::newRow("no seven_day")
            << QByteArray(R"({"five_hour":{"utilization":3}})") << false << 0.0 << qint64(0) << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false << 0.0 << qint64(0) << false;
        QTest::newRow("not json") << QByteArray("<html>") << false << 0.0 << qint64(0) << false;
    }
    void usageResponseParsing() {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
        const auto parsed = parseUsageResponse(body, now);
        QCOMPARE(parsed.has_value(), accepted);
        if (!accepted)
            return;
        QFETCH(double, session);
        QFETCH(qint64, sessionResetIn);
        QFETCH(bool, sessionResetSent);
        QVERIFY(qFuzzyCompare(parsed->data.sessionUtilization, session));
        QCOMPARE(now.secsTo(parsed->data.sessionResetDate), sessionResetIn);
        QCOMPARE(parsed->sessionResetSent, sessionResetSent);
        QVERIFY(qFuzzyCompare(parsed->data.weeklyUtilization, 0.1));
        QCOMPARE(parsed->data.lastUpdated, now);
    }

    void rateLimitHeaders_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("sessionReset");
        QTest::addColumn<bool>("figures");
        QTest::addColumn<double>("expectedSession");
        QTest::addColumn<qint64>("expectedResetIn");
        const QByteArray none;
        QTest::newRow("plain") << 200 << QByteArray("0.42") << QByteArray("1772460000") << true << 0.42
                               << qint64(7200);
        QTest::newRow("integer") << 200 << QByteArray("1") << QByteArray("1772460000") << true << 1.0
                                 << qint64(7200);
        QTest::newRow("leading blank") << 200 << QByteArray(" 0.5") << none << true << 0.0 << qint64(18000);
        QTest::newRow("percent sign") << 200 << QByteArray("50%") << none << true << 0.0 << qint64(18000);
        QTest::newRow("inf") << 200 << QByteArray("inf") << none << true << 0.0 << qint64(18000);
        QTest::newRow("nan") << 200 << QByteArray("nan") << none << true << 0.0 << qint64(18000);
        QTest::newRow("exponent") << 200 << QByteArray("1e-1") << none << true << 0.0 << qint64(18000);
        QTest::newRow("reset zero") << 200 << QByteArray("0.3") << QByteArray("0") << true << 0.3
                                    << qint64(18000);
        QTest::newRow("reset negative")
            << 200 << QByteArray("0.3") << QByteArray("-5") << true << 0.3 << qint64(18000);
        QTest::newRow("reset padded")
            << 200 << QByteArray("0.3") << QByteArray("1772460000 ") << true << 0.3 << qint64(18000);
        QTest::newRow("429 with figures")
            << 429 << QByteArray("1.0") << QByteArray("1772460000") << true << 1.0 << qint64(7200);
        // A refusal that carries no rate-limit figures says nothing about usage.
        QTest::newRow("401 bare") << 401 << none << none << false << 0.0 << qint64(0);
        QTest::newRow("200 bare") << 200 << none << none << true << 0.0 << qint64(18000);
    }
    void rateLimitHeaders() {
        QFETCH(int, status);
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, sessionReset);
        QFETCH(bool, figures);
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
        RawHeaders headers;
        if (!session.isNull())
            headers.append({"Anthropic-Ratelimit-Unified-5h-Utilization", session});
        if (!sessionReset.isNull())
            headers.append({"anthropic-ratelimit-unified-5h-reset", sessionReset});
        const auto parsed = parseRateLimitHeaders(status, headers, now);
        QCOMPARE(parsed.has_value(), figures);
        if (!figures)
            return;
        QFETCH(double, expectedSession);
        QFETCH(qint64, expectedResetIn);
        QVERIFY(qFuzzyCompare(1 + parsed->data.sessionUtilization, 1 + expectedSession));
        QCOMPARE(now.secsTo(parsed->data.sessionResetDate), expectedResetIn);
        QCOMPARE(parsed->data.weeklyUtilization, 0.0);
        QCOMPARE(now.secsTo(parsed->data.weeklyResetDate), qint64(604800));
    }

    // The usage request, then the messages request once it fails, with the vendor's headers.
    void requestsAndEndpointChoice() {
        Setup s;
        writeCredentials(s.home, "tok-usage-1");
        s.server.overrideReply("GET", kUsagePath,
                               usageBody(42.5, 10, "2026-03-02T14:00:00Z", "2026-03-05T00:00:00Z"), 1);
        s.refresh();
        QCOMPARE(s.server.requests().size(), 1);
        const RecordedRequest usage = s.server.requests().first();
        QCOMPARE(usage.method, QByteArray("GET"));
        QCOMPARE(usage.path, kUsagePath);
        QCOMPARE(usage.header("Authorization"), QByteArray("Bearer tok-usage-1"));
        QCOMPARE(usage.header("anthropic-beta"), QByteArray("oauth-2025-04-20"));
        QCOMPARE(usage.header("User-Agent"), QByteArray("claude-code/2.0.31"));
        QCOMPARE(usage.header("Accept"), QByteArray("application/json"));
        QCOMPARE(s.service->authStatus(), AuthStatus::authenticated);
        QVERIFY(s.service->usageData());
        QCOMPARE(s.service->usageData()->sessionUtilization, 0.425);
        QCOMPARE(s.service->useOAuthEndpoint(), std::optional<bool>(true));

        // The usage request fails (refused): the messages request follows in the same refresh.
        s.server.clearRequests();
        s.clock.advance(120);
        s.server.overrideReply("GET", kUsagePath, CannedReply::json(429, QJsonObject{{"error", "rate"}}), 1);
        s.server.overrideReply("POST", kMessagesPath,
                               rateLimitAnswer(200, "0.5", "0.25", "1772460000", "1772700000"));
        s.refresh();
        QCOMPARE(s.server.requests().size(), 2);
        const RecordedRequest messages = s.server.requests().at(1);
        QCOMPARE(messages.method, QByteArray("POST"));
        QCOMPARE(messages.path, kMessagesPath);
        QCOMPARE(messages.header("Authorization"), QByteArray("Bearer tok-usage-1"));
        QCOMPARE(messages.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(messages.header("User-Agent"), QByteArray("claude-code/2.1.5"));
        QCOMPARE(messages.header("anthropic-beta"), QByteArray("oauth-2025-04-20"));
        QCOMPARE(messages.header("anthropic-version"), QByteArray("2023-06-01"));
        const QJsonObject body = messages.json();
        QCOMPARE(body.value("model").toString(), QString("claude-haiku-4-5-20251001"));
        QCOMPARE(body.value("max_tokens").toInt(), 1);
        QCOMPARE(QJsonDocument(body.value("messages").toArray()).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"content":"hi","role":"user"}])"));
        QCOMPARE(s.service->usageData()->sessionUtilization, 0.5);
        QCOMPARE(s.service->useOAuthEndpoint(), std::optional<bool>(false));
        const QDateTime decided = s.service->endpointCheckDate();

        // For a day the messages request alone; exactly 86400 s later still; one second more
        // and the usage request gets another chance.
        s.server.clearRequests();
        s.clock.now = decided.addSecs(86400);
        s.refresh();
        QCOMPARE(s.server.requests().size(), 1);
        QCOMPARE(s.server.requests().first().path, kMessagesPath);
        s.server.clearRequests();
        s.clock.now = decided.addSecs(86401);
        s.server.overrideReply("GET", kUsagePath, usageBody(7, 8), 1);
        s.refresh();
        QCOMPARE(s.server.requests().size(), 1);
        QCOMPARE(s.server.requests().first().path, kUsagePath);
        QCOMPARE(s.service->useOAuthEndpoint(), std::optional<bool>(true));
    }

    // A refused messages request without rate-limit figures gives no 0 % figures: the earlier
    // ones stay and the refusal is told.
    void refusalWithoutFiguresIsShownNotZero() {
        Setup s;
        writeCredentials(s.home, "tok-refused");
        s.server.overrideReply("GET", kUsagePath, CannedReply::json(401, QJsonObject{{"error", "no"}}), 1);
        s.server.overrideReply("POST", kMessagesPath, CannedReply::json(401, QJsonObject{{"error", "no"}}),
                               1);
        s.refresh();
        QCOMPARE(s.server.requests().size(), 2);
        QVERIFY(!s.service->usageData());
        QCOMPARE(s.service->authStatus(), AuthStatus::authenticated);
        QCOMPARE(s.service->lastError(), QString("The usage server refused the request (HTTP 401)."));

        // Figures come back: the error goes.
        s.server.overrideReply("POST", kMessagesPath, rateLimitAnswer(401, "0.9", "0.1"), 1);
        s.refresh();
        QVERIFY(s.service->usageData());
        QCOMPARE(s.service->usageData()->sessionUtilization, 0.9);
        QVERIFY(s.service->lastError().isEmpty());
    }

    void signInStates() {
        Setup s;
        s.refresh();
        QCOMPARE(s.service->authStatus(), AuthStatus::noCredentials);
        QVERIFY(s.server.requests().isEmpty());

        writeCredentials(s.home, "tok-old", /*expired=*/true);
        s.refresh();
        QCOMPARE(s.service->authStatus(), AuthStatus::expired);
        QVERIFY(!s.service->usageData());
        QVERIFY(s.server.requests().isEmpty());

        // A token the vendor rejects still counts as signed in.
        writeCredentials(s.home, "tok-new");
        s.server.overrideReply("GET", kUsagePath, CannedReply::json(401, QJsonObject{}));
        s.server.overrideReply("POST", kMessagesPath, rateLimitAnswer(401, "0.1", "0.2"));
        s.refresh();
        QCOMPARE(s.service->authStatus(), AuthStatus::authenticated);
    }

    void refreshThrottle() {
        Setup s;
        writeCredentials(s.home, "tok-throttle");
        s.server.overrideReply("GET", kUsagePath, usageBody(1, 2));
        // Display off: nothing.
        s.service->refreshUsage();
        QTest::qWait(100);
        QVERIFY(s.server.requests().isEmpty());

        s.preferences.setValue(kShowUsageKey, true);
        UsageService::Options options;
        options.apiBase = s.server.url();
        options.clock = [&s] { return s.clock.now; };
        UsageService shown(&s.preferences, options);
        QVERIFY(shown.showUsage());
        shown.refreshUsage(); // no figures: refreshes
        QVERIFY(waitUntil([&] { return shown.usageData().has_value(); }));
        QCOMPARE(s.server.requests().size(), 1);
        s.clock.advance(59);
        shown.refreshUsage();
        QTest::qWait(100);
        QCOMPARE(s.server.requests().size(), 1);
        s.clock.advance(1);
        shown.refreshUsage();
        QVERIFY(waitUntil([&] { return s.server.requests().size() == 2; }));
    }

    void storedPreferences() {
        TempHome home;
        Preferences preferences(home.filePath("config/prefs.json"));
        preferences.setValue(kUsageDisplayStyleKey, "Hero");
        preferences.setValue(kUsageRefreshIntervalKey, "600");
        UsageService service(&preferences, UsageService::Options{QUrl("https://api.example.com"), {}});
        QCOMPARE(service.displayStyle(), UsageDisplayStyle::hero);
        QCOMPARE(service.refreshIntervalSeconds(), 300); // text is not an integer
        QVERIFY(!preferences.contains(kShowUsageKey));   // reading writes nothing

        preferences.setValue(kUsageDisplayStyleKey, "hairline");
        preferences.setValue(kUsageRefreshIntervalKey, 30);
        UsageService second(&preferences, UsageService::Options{QUrl("https://api.example.com"), {}});
        QCOMPARE(second.displayStyle(), UsageDisplayStyle::hairline);
        QCOMPARE(second.refreshIntervalSeconds(), 30);
        QCOMPARE(second.effectiveIntervalSeconds(), 300);

        // Every assignment writes, also of the value already held; observers hear only changes.
        QSignalSpy changed(&second, &UsageService::notifyAt90Changed);
        second.setNotifyAt90(false);
        QVERIFY(preferences.contains(kUsageNotify90Key));
        QCOMPARE(changed.size(), 0);
        second.setNotifyAt90(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(preferences.value(kUsageNotify90Key), QVariant(true));
        second.setDisplayStyle(UsageDisplayStyle::hero);
        QCOMPARE(preferences.string(kUsageDisplayStyleKey), QString("hero"));
    }

    void apiBaseRule_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QString() << QString("https://api.anthropic.com");
        QTest::newRow("loopback http")
            << QString("http://127.0.0.1:8123") << QString("http://127.0.0.1:8123");
        QTest::newRow("https elsewhere")
            << QString("https://usage.example.org") << QString("https://usage.example.org");
        QTest::newRow("plain http elsewhere")
            << QString("http://usage.example.org") << QString("https://api.anthropic.com");
        QTest::newRow("user info") << QString("https://me:pw@usage.example.org")
                                   << QString("https://api.anthropic.com");
        QTest::newRow("query") << QString("https://usage.example.org/?t=1")
                               << QString("https://api.anthropic.com");
    }
    void apiBaseRule() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QProcessEnvironment environment;
        if (!value.isNull())
            environment.insert("QUORVEL_USAGE_API_URL", value);
        QCOMPARE(UsageService::apiBaseFromEnvironment(environment).toString(), expected);
    }

    // The token appears in no log line, nothing printed, and no request line or query: only in
    // the Authorization header.
    void tokenStaysInTheAuthorizationHeader() {
        const QString token = "sk-ant-oat01-SECRET-do-not-print-4242";
        auto out = std::make_unique<CapturedStdout>();
        g_logLines.clear();
        QList<RecordedRequest> requests;
        QString lastError;
        {
            Setup s;
            writeCredentials(s.home, token);
            s.server.overrideReply("GET", kUsagePath, CannedReply::json(500, QJsonObject{{"echo", token}}));
            s.server.overrideReply("POST", kMessagesPath, rateLimitAnswer(403, {}, {}));
            s.service->fetchUsage();
            waitUntil([&] { return s.server.requests().size() >= 2 && !s.service->isLoading(); });
            s.service->setShowUsage(true);
            waitUntil([&] { return s.server.requests().size() >= 3 && !s.service->isLoading(); });
            s.service->setShowUsage(false);
            requests = s.server.requests();
            lastError = s.service->lastError();
        }
        const QByteArray printed = out->take();
        out.reset();
        QCOMPARE(requests.size(), 3);
        for (const RecordedRequest& request : std::as_const(requests)) {
            QVERIFY(!request.path.contains(token.toUtf8()));
            QVERIFY(!request.query.contains(token.toUtf8()));
            QVERIFY(!request.body.contains(token.toUtf8()));
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        }
        QVERIFY(!lastError.isEmpty());
        QVERIFY(!lastError.contains(token));
        QVERIFY2(!printed.contains(token.toUtf8()), printed.constData());
        for (const QString& line : std::as_const(g_logLines))
            QVERIFY2(!line.contains(token), qPrintable(line));
    }
};

QUORVEL_TEST_GUILESS_MAIN(UsageRequestsTest)

} // namespace usage_requests_test

#include "test_usage_requests.moc"
