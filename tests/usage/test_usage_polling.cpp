// Usage polling on the wall clock and the threshold notifications, against the loopback API
// stand-in and a notification server on a private session bus.
#include "support/TestMain.h"
#include "usage/UsageService.h"

#include "sessions/NotificationCenter.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "system/Preferences.h"
#include "usage/UsageTestSupport.h"

#include <QtTest>

#include <memory>

namespace usage_polling_test {

using namespace quorvel;
using namespace quorvel::test;
using Notification = FakeNotificationServer::Notification;

class UsagePollingTest : public QObject {
    Q_OBJECT

    struct Setup {
        TempHome home;
        GitHubTestServer server;
        FakeNotificationServer notifications;
        NotificationCenter center{QDBusConnection::sessionBus(), home.filePath("data/scheduled.json")};
        TestClock clock;
        Preferences preferences{home.filePath("config/prefs.json")};
        std::unique_ptr<UsageService> service;

        Setup() {
            writeCredentials(home, "tok-poll");
            UsageService::Options options;
            options.apiBase = server.url();
            options.clock = [this] { return clock.now; };
            options.longestCheckWaitMs = 20;
            service = std::make_unique<UsageService>(&preferences, options);
            service->setNotificationCenter(&center);
        }
        ParsedUsage figures(double session, double weekly, qint64 sessionResetIn = 3600,
                            qint64 weeklyResetIn = 86400, bool resetsSent = true) {
            ParsedUsage usage;
            usage.data = {session, clock.now.addSecs(sessionResetIn), weekly,
                          clock.now.addSecs(weeklyResetIn), clock.now};
            usage.sessionResetSent = usage.weeklyResetSent = resetsSent;
            return usage;
        }
        QStringList titlesAfter(int count) {
            (void)QTest::qWaitFor([&] { return notifications.notifications().size() >= count; }, 3000);
            QTest::qWait(100); // nothing more arrives
            QStringList titles;
            for (const Notification& n : notifications.notifications())
                titles.append(n.summary);
            return titles;
        }
        int usageRequests() const { return server.requestsTo("GET", kUsagePath).size(); }
    };

    PrivateSessionBus m_bus;

private slots:
    void thresholdsInOrderOncePerPeriod() {
        Setup s;
        s.service->setNotifyAt75(true);
        s.service->setNotifyAt95(true);
        QCOMPARE(s.service->enabledThresholds(), QList<int>({75, 95}));
        s.service->checkUsageThresholds(s.figures(0.96, 0.80));
        QCOMPARE(s.titlesAfter(3),
                 QStringList({"Session Usage at 75%", "Weekly Usage at 75%", "Session Usage at 95%"}));
        const Notification first = s.notifications.notifications().first();
        QCOMPARE(first.body, QString("Your 5-hour session usage has reached 75%."));
        QCOMPARE(s.notifications.notifications().at(1).body,
                 QString("Your 7-day weekly usage has reached 75%."));
        // The server's own sound.
        QCOMPARE(first.hints.value("sound-name").toString(), QString("message-new-instant"));
        QVERIFY(!first.hints.contains("suppress-sound"));

        // Same period (the reset moved by 240 s): nothing new.
        s.clock.advance(60);
        s.service->checkUsageThresholds(s.figures(0.97, 0.85, 3600 - 60 + 240));
        QCOMPARE(s.titlesAfter(3).size(), 3);

        // A new 5-hour period: the session thresholds again, replacing the earlier entries.
        s.service->checkUsageThresholds(s.figures(0.96, 0.85, 5 * 3600));
        const QStringList titles = s.titlesAfter(5);
        QCOMPARE(titles.mid(3), QStringList({"Session Usage at 75%", "Session Usage at 95%"}));
        QCOMPARE(s.notifications.notifications().at(3).replacesId, first.id);
    }

    void staleSessionAndExactThreshold() {
        Setup s;
        s.service->setNotifyAt75(true);
        // The session window has reset already: its figure counts as 0; the weekly one at 0.75
        // (exactly 75 %) fires.
        s.service->checkUsageThresholds(s.figures(0.99, 0.75, -1));
        QCOMPARE(s.titlesAfter(1), QStringList({"Weekly Usage at 75%"}));
    }

    void resetsTheServerDidNotSendStartNoPeriod() {
        Setup s;
        s.service->setNotifyAt90(true);
        s.service->checkUsageThresholds(s.figures(0.95, 0.1, 18000, 604800, /*resetsSent=*/false));
        QCOMPARE(s.titlesAfter(1), QStringList({"Session Usage at 90%"}));
        // Ten minutes on, the made-up reset time is ten minutes later too: still one period.
        s.clock.advance(600);
        s.service->checkUsageThresholds(s.figures(0.95, 0.1, 18000, 604800, false));
        QCOMPARE(s.titlesAfter(1).size(), 1);
    }

    void noThresholdsLeavesTheRememberedResets() {
        Setup s;
        s.service->setNotifyAt75(true);
        s.service->checkUsageThresholds(s.figures(0.8, 0.1, 3600));
        QCOMPARE(s.titlesAfter(1).size(), 1);
        s.service->setNotifyAt75(false);
        // Nothing checked, the reset times not remembered…
        s.service->checkUsageThresholds(s.figures(0.8, 0.1, 6 * 3600));
        QCOMPARE(s.service->firedSessionThresholds(), QSet<int>({75}));
        // …so switched on again, the next check compares against the old reset: a new period.
        s.service->setNotifyAt75(true);
        s.service->checkUsageThresholds(s.figures(0.8, 0.1, 6 * 3600));
        QCOMPARE(s.titlesAfter(2).size(), 2);
    }

    // A refresh at once, then one per interval on the wall clock: a jump of the clock (a wake
    // after suspend) brings the due cycle.
    void pollsOnTheWallClock() {
        Setup s;
        s.server.overrideReply("GET", kUsagePath, usageBody(10, 20));
        s.service->setRefreshIntervalSeconds(600); // off: stored only
        QVERIFY(!s.service->isPolling());
        QTest::qWait(50);
        QCOMPARE(s.usageRequests(), 0);

        s.service->setShowUsage(true);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 1 && !s.service->isLoading(); }));
        s.clock.advance(599);
        QTest::qWait(150);
        QCOMPARE(s.usageRequests(), 1);
        s.clock.advance(1);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 2; }));

        // A new interval while on: a refresh at once.
        QVERIFY(waitUntil([&] { return !s.service->isLoading(); }));
        s.service->setRefreshIntervalSeconds(1800);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 3 && !s.service->isLoading(); }));
        s.clock.advance(1799);
        QTest::qWait(150);
        QCOMPARE(s.usageRequests(), 3);

        s.service->setShowUsage(false);
        s.clock.advance(4000);
        QTest::qWait(150);
        QCOMPARE(s.usageRequests(), 3);
    }

    void shortIntervalsReadAsDefault() {
        Setup s;
        s.preferences.setValue(kUsageRefreshIntervalKey, 5);
        s.preferences.setValue(kShowUsageKey, true);
        UsageService::Options options;
        options.apiBase = s.server.url();
        options.clock = [&s] { return s.clock.now; };
        options.longestCheckWaitMs = 20;
        UsageService service(&s.preferences, options);
        s.server.overrideReply("GET", kUsagePath, usageBody(10, 20));
        service.startPolling();
        QVERIFY(waitUntil([&] { return s.usageRequests() == 1 && !service.isLoading(); }));
        s.clock.advance(60);
        QTest::qWait(150);
        QCOMPARE(s.usageRequests(), 1);
        s.clock.advance(240);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 2; }));
        service.stopPolling();
    }

    // A restart while the usage request is out aborts it without counting it as a failure: the
    // endpoint choice stays open and no messages request is spent.
    void restartMidRequest() {
        Setup s;
        s.server.overrideReply("GET", kUsagePath, usageBody(10, 20));
        s.server.holdReplies("GET", kUsagePath);
        s.service->setShowUsage(true);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 1; }));
        QVERIFY(s.service->isLoading());

        s.service->setRefreshIntervalSeconds(600);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 2; }));
        QCOMPARE(s.service->useOAuthEndpoint(), std::nullopt);
        QVERIFY(s.server.requestsTo("POST", kMessagesPath).isEmpty());

        s.server.releaseHeld();
        QVERIFY(waitUntil([&] { return s.service->usageData().has_value(); }));
        QCOMPARE(s.service->useOAuthEndpoint(), std::optional<bool>(true));

        // Switched off mid-request: the stored figures stay, nothing more is asked.
        const UsageData before = *s.service->usageData();
        s.server.holdReplies("GET", kUsagePath);
        s.clock.advance(600);
        QVERIFY(waitUntil([&] { return s.usageRequests() == 3; }));
        s.service->setShowUsage(false);
        QVERIFY(waitUntil([&] { return !s.service->isLoading(); }));
        QCOMPARE(*s.service->usageData(), before);
        QCOMPARE(s.service->useOAuthEndpoint(), std::optional<bool>(true));
        QVERIFY(s.server.requestsTo("POST", kMessagesPath).isEmpty());
        s.server.releaseHeld();
        s.clock.advance(6000);
        QTest::qWait(150);
        QCOMPARE(s.usageRequests(), 3);
    }

    // Thresholds reached by a polled refresh reach the notification server.
    void polledFiguresNotify() {
        Setup s;
        s.service->setNotifyAt90(true);
        s.server.overrideReply("GET", kUsagePath,
                               usageBody(91, 10, "2026-03-02T14:00:00Z", "2026-03-05T00:00:00Z"));
        s.service->setShowUsage(true);
        QCOMPARE(s.titlesAfter(1), QStringList({"Session Usage at 90%"}));
        s.service->setShowUsage(false);
    }
};

QUORVEL_TEST_GUILESS_MAIN(UsagePollingTest)

} // namespace usage_polling_test

#include "test_usage_polling.moc"
