// When the plan looks for a new day: at local midnight (a timer re-armed at most ten minutes
// ahead) and when the computer resumes from sleep.
#include "system/Preferences.h"
#include "views/plan/PlanDayWatcher.h"
#include "views/plan/PlanViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(PlanDayWatcherTest)
#include "test_plan_day_watcher.moc"
