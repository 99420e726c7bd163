// When the plan looks for a new day: at local midnight (a timer re-armed at most ten minutes
// ahead), when the computer resumes from sleep and when the time zone changes.
#include "support/TestMain.h"
#include "system/Preferences.h"
#include "views/plan/PlanDayWatcher.h"
#include "views/plan/PlanViewModel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace plan_day_watcher_test {

using namespace quorvel;

class PlanDayWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void theTimerAimsJustPastLocalMidnight_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("offsetHours");
        QTest::addColumn<int>("lowSeconds");
        QTest::addColumn<int>("highSeconds");
        // 23:59:30 local, five hours west of UTC: half a minute and a second.
        QTest::newRow("west, before midnight") << "2026-12-15T04:59:30Z" << -5 << 29 << 33;
        // Noon: at most ten minutes, to notice a changed clock or zone soon.
        QTest::newRow("noon") << "2026-12-14T12:00:00Z" << 0 << 590 << 602;
        // 00:00:00 exactly: the new day has begun; the next midnight is a day away.
        QTest::newRow("at midnight, east") << "2026-12-14T22:00:00Z" << 2 << 590 << 602;
    }
    void theTimerAimsJustPastLocalMidnight() {
        QFETCH(QString, now);
        QFETCH(int, offsetHours);
        QFETCH(int, lowSeconds);
        QFETCH(int, highSeconds);
        const QDateTime instant = QDateTime::fromString(now, Qt::ISODate);
        PlanDayWatcher watcher([instant] { return instant; }, QTimeZone(offsetHours * 3600));
        const int wait = watcher.nextCheckInMilliseconds();
        QVERIFY2(wait >= lowSeconds * 1000 && wait <= highSeconds * 1000, qPrintable(QString::number(wait)));
    }

    void aResumeChecksTheDayOnceTheModelIsThere() {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-14T20:00:00Z"), Qt::ISODate);
        PlanViewModel::Options options;
        options.now = [&now] { return now; };
        options.zone = QTimeZone::utc();
        auto plan = std::make_unique<PlanViewModel>(&prefs, options);
        QVERIFY(plan->dayWatcher());
        QCOMPARE(plan->lastCheckedDateKey(), QStringLiteral("2026-12-14"));
        // Asleep over midnight; the resume turns the day.
        now = now.addSecs(8 * 3600);
        QMetaObject::invokeMethod(plan->dayWatcher(), "prepareForSleep", Q_ARG(bool, true));
        QCOMPARE(plan->lastCheckedDateKey(), QStringLiteral("2026-12-14"));
        QMetaObject::invokeMethod(plan->dayWatcher(), "prepareForSleep", Q_ARG(bool, false));
        QCOMPARE(plan->lastCheckedDateKey(), QStringLiteral("2026-12-15"));
        // The watcher goes with its model.
        QPointer<PlanDayWatcher> watcher(plan->dayWatcher());
        plan.reset();
        QVERIFY(!watcher);
    }

    // The day is named in the system's zone as it is at each check: a zone change (timedate1's
    // Timezone property, or any later re-check) turns it; other time settings do not.
    void aTimeZoneChangeTurnsTheDay() {
        const QByteArray savedZone = qgetenv("TZ");
        auto restore = qScopeGuard([&] {
            qputenv("TZ", savedZone);
            tzset();
        });
        qputenv("TZ", "UTC");
        tzset();
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-17T23:30:00Z"), Qt::ISODate);
        PlanViewModel::Options options;
        options.now = [now] { return now; };
        PlanViewModel plan(&prefs, options);
        QCOMPARE(plan.lastCheckedDateKey(), QStringLiteral("2026-12-17"));
        QSignalSpy checks(plan.dayWatcher(), &PlanDayWatcher::dayMayHaveChanged);

        qputenv("TZ", "Asia/Tokyo");
        tzset();
        const QString timedate = QStringLiteral("org.freedesktop.timedate1");
        const QVariantMap ntp{{QStringLiteral("NTP"), true}};
        QMetaObject::invokeMethod(plan.dayWatcher(), "timeSettingsChanged", Q_ARG(QString, timedate),
                                  Q_ARG(QVariantMap, ntp), Q_ARG(QStringList, QStringList()));
        QCOMPARE(checks.count(), 0);
        const QStringList zoneOnly{QStringLiteral("Timezone")};
        QMetaObject::invokeMethod(plan.dayWatcher(), "timeSettingsChanged", Q_ARG(QString, timedate),
                                  Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QStringList, zoneOnly));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(plan.lastCheckedDateKey(), QStringLiteral("2026-12-18"));
        QCOMPARE(plan.dateKey(), QStringLiteral("2026-12-18"));

        // Without the bus: the next check (timer, resume, the screen shown) sees the new zone.
        qputenv("TZ", "America/New_York");
        tzset();
        plan.checkForNewDay();
        QCOMPARE(plan.lastCheckedDateKey(), QStringLiteral("2026-12-17"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(PlanDayWatcherTest)

} // namespace plan_day_watcher_test

#include "test_plan_day_watcher.moc"
