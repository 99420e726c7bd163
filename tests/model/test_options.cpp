#include "model/AnalyticsSignal.h"
#include "model/BoardMode.h"
#include "model/ReminderTarget.h"
#include "model/RunToolPreset.h"
#include "model/SessionFade.h"
#include "model/SessionIndicatorStyle.h"
#include "model/SessionRecency.h"
#include "model/SnoozeDuration.h"
#include "model/StartWorkChoice.h"
#include "model/TerminalScrollbackOption.h"
#include "model/Usage.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QtTest>

namespace options_test {

using namespace quorvel;

ReminderTarget sessionTarget(std::optional<QString> branch) {
    return {ReminderTarget::Session{QStringLiteral("6c1e"), QStringLiteral("Fix login"),
                                    QStringLiteral("app"), std::move(branch), QStringLiteral("/work/app")}};
}

ReminderTarget issueTarget() {
    return {ReminderTarget::Issue{QStringLiteral("acme/tools-2"), 42, QStringLiteral("Crash on start")}};
}

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void reminderTargetTexts_data() {
        QTest::addColumn<ReminderTarget>("target");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("session without branch") << sessionTarget(std::nullopt) << "session-6c1e"
                                                << "app"
                                                << "Fix login";
        QTest::newRow("session with empty branch") << sessionTarget(QString()) << "session-6c1e"
                                                   << "app"
                                                   << "Fix login";
        QTest::newRow("session on a branch")
            << sessionTarget(QStringLiteral("feat/42-crash")) << "session-6c1e"
            << "app \u00B7 feat/42-crash"
            << "Fix login";
        QTest::newRow("issue") << issueTarget() << "issue-acme/tools-2-42"
                               << "acme/tools-2 #42"
                               << "Crash on start";
    }

    void reminderTargetTexts() {
        QFETCH(ReminderTarget, target);
        QTEST(target.id(), "id");
        QTEST(target.subtitle(), "subtitle");
        QTEST(target.title(), "title");
    }

    void reminderUserInfoAndEquality() {
        QCOMPARE(sessionTarget(std::nullopt).notificationUserInfo(),
                 (QMap<QString, QString>{
                     {"sessionId", "6c1e"}, {"projectPath", "/work/app"}, {"isReminder", "true"}}));
        QCOMPARE(issueTarget().notificationUserInfo(),
                 (QMap<QString, QString>{
                     {"repoFullName", "acme/tools-2"}, {"issueNumber", "42"}, {"isReminder", "true"}}));

        QCOMPARE(sessionTarget(QStringLiteral("main")), sessionTarget(QStringLiteral("main")));
        QVERIFY(sessionTarget(std::nullopt) != sessionTarget(QString()));
        ReminderTarget retitled = sessionTarget(std::nullopt);
        std::get<ReminderTarget::Session>(retitled.target).title = QStringLiteral("Other");
        QVERIFY(retitled != sessionTarget(std::nullopt));
        QVERIFY(sessionTarget(std::nullopt) != issueTarget());
    }

    void recencyWindowFollowsTheCalendar_data() {
        QTest::addColumn<SessionRecency>("recency");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        const QDateTime now(QDate(2025, 3, 31), QTime(10, 30));
        QTest::newRow("day") << SessionRecency::lastDay << now
                             << QDateTime(QDate(2025, 3, 30), QTime(10, 30));
        QTest::newRow("week") << SessionRecency::lastWeek << now
                              << QDateTime(QDate(2025, 3, 24), QTime(10, 30));
        QTest::newRow("two weeks") << SessionRecency::lastTwoWeeks << now
                                   << QDateTime(QDate(2025, 3, 17), QTime(10, 30));
        QTest::newRow("month from the 31st")
            << SessionRecency::lastMonth << now << QDateTime(QDate(2025, 2, 28), QTime(10, 30));
        QTest::newRow("month in a leap year")
            << SessionRecency::lastMonth << QDateTime(QDate(2024, 3, 30), QTime(8, 0))
            << QDateTime(QDate(2024, 2, 29), QTime(8, 0));
    }

    void recencyWindowFollowsTheCalendar() {
        QFETCH(SessionRecency, recency);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QCOMPARE(cutoffDate(recency, now), std::optional(start));
    }

    void recencyLabelsAndUnlimitedWindow() {
        QCOMPARE(cutoffDate(SessionRecency::all), std::nullopt);
        QStringList labels;
        for (SessionRecency recency : allCases<SessionRecency>())
            labels << rawValue(recency);
        QCOMPARE(labels,
                 (QStringList{"Last 24 hours", "Last week", "Last 2 weeks", "Last month", "All time"}));
        QCOMPARE(sessionRecencyFromRaw(u"Last week"), std::optional(SessionRecency::lastWeek));
        QCOMPARE(sessionRecencyFromRaw(u"last week"), std::nullopt);
    }

    void storedChoicesReadBack_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("scrollbackLines");
        QTest::addColumn<int>("snoozeMinutes");
        QTest::addColumn<StartWorkChoice>("startWork");
        QTest::addColumn<BoardMode>("boardMode");
        QTest::newRow("nothing") << QVariant() << 5000 << 15 << StartWorkChoice::working
                                 << BoardMode::sessions;
        QTest::newRow("20000") << QVariant(20000) << 20000 << 15 << StartWorkChoice::working
                               << BoardMode::sessions;
        QTest::newRow("10000 as a double")
            << QVariant(10000.0) << 10000 << 15 << StartWorkChoice::working << BoardMode::sessions;
        QTest::newRow("7500") << QVariant(7500) << 5000 << 15 << StartWorkChoice::working
                              << BoardMode::sessions;
        QTest::newRow("20000 as text") << QVariant(QStringLiteral("20000")) << 5000 << 15
                                       << StartWorkChoice::working << BoardMode::sessions;
        QTest::newRow("30 minutes") << QVariant(30) << 5000 << 30 << StartWorkChoice::working
                                    << BoardMode::sessions;
        QTest::newRow("60 minutes as 64-bit")
            << QVariant(qint64(60)) << 5000 << 60 << StartWorkChoice::working << BoardMode::sessions;
        QTest::newRow("7 minutes") << QVariant(7) << 5000 << 15 << StartWorkChoice::working
                                   << BoardMode::sessions;
        QTest::newRow("session") << QVariant(QStringLiteral("session")) << 5000 << 15
                                 << StartWorkChoice::session << BoardMode::sessions;
        QTest::newRow("Session") << QVariant(QStringLiteral("Session")) << 5000 << 15
                                 << StartWorkChoice::working << BoardMode::sessions;
        QTest::newRow("plan") << QVariant(QStringLiteral("plan")) << 5000 << 15 << StartWorkChoice::working
                              << BoardMode::plan;
        QTest::newRow("Plan") << QVariant(QStringLiteral("Plan")) << 5000 << 15 << StartWorkChoice::working
                              << BoardMode::sessions;
    }

    void storedChoicesReadBack() {
        QFETCH(QVariant, stored);
        QTEST(scrollbackLines(terminalScrollbackOptionFromStored(stored)), "scrollbackLines");
        QTEST(snoozeMinutes(snoozeDurationFromStored(stored)), "snoozeMinutes");
        QTEST(startWorkChoiceFromStored(stored), "startWork");
        QTEST(boardModeFromStored(stored), "boardMode");
    }

    void storedNumbersSurviveThePreferencesFile() {
        test::TempHome home;
        {
            Preferences prefs;
            prefs.setValue(kTerminalScrollbackLinesKey, 20000);
            prefs.setValue(kSnoozeDurationKey, 60);
            prefs.sync();
        }
        Preferences reread(Preferences::defaultFilePath());
        QCOMPARE(terminalScrollbackOptionFromStored(reread.value(kTerminalScrollbackLinesKey)),
                 TerminalScrollbackOption::lines20000);
        QCOMPARE(snoozeDurationFromStored(reread.value(kSnoozeDurationKey)), SnoozeDuration::oneHour);
    }

    void integerRawValuesAreExact() {
        QCOMPARE(terminalScrollbackOptionFromLines(7500), std::nullopt);
        QCOMPARE(terminalScrollbackOptionFromLines(10000),
                 std::optional(TerminalScrollbackOption::lines10000));
        QCOMPARE(snoozeDurationFromMinutes(0), std::nullopt);
        QList<int> seconds;
        for (SnoozeDuration duration : allSnoozeDurations())
            seconds << snoozeSeconds(duration);
        QCOMPARE(seconds, (QList<int>{300, 900, 1800, 3600}));
    }

    void stringRawValues() {
        QStringList signalNames;
        for (AnalyticsSignal signal : allCases<AnalyticsSignal>())
            signalNames << rawValue(signal);
        QCOMPARE(signalNames,
                 (QStringList{"App.Launched", "MenuBar.Opened", "QuorvelBoard.Opened", "Onboarding.Started",
                              "Onboarding.Completed", "Onboarding.FileAccessGranted", "Settings.Opened"}));
        QCOMPARE(allCases<RunToolPreset>(),
                 (QList<RunToolPreset>{RunToolPreset::xcode, RunToolPreset::flutter, RunToolPreset::web,
                                       RunToolPreset::reactNative, RunToolPreset::rust, RunToolPreset::go}));
        QCOMPARE(runToolPresetFromRaw(u"reactNative"), std::optional(RunToolPreset::reactNative));
        QCOMPARE(runToolPresetFromRaw(u"react-native"), std::nullopt);
        QCOMPARE(sessionIndicatorStyleFromRaw(u"rails"), std::optional(SessionIndicatorStyle::rails));
        QCOMPARE(sessionIndicatorStyleFromRaw(u"bars"), std::nullopt);
        QCOMPARE(usageDisplayStyleFromRaw(u"hero"), std::optional(UsageDisplayStyle::hero));
        QCOMPARE(usageDisplayStyleFromRaw(u"Hero"), std::nullopt);
        QCOMPARE(boardModeFromJson(QJsonValue(QStringLiteral("plan"))), std::optional(BoardMode::plan));
        QCOMPARE(boardModeFromJson(QJsonValue(1)), std::nullopt);
    }

    void usageFiguresCompareEveryField() {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
        const UsageData a{0.42, t.addSecs(3600), 0.1, t.addDays(3), t};
        UsageData b = a;
        QCOMPARE(a, b);
        b.lastUpdated = t.addSecs(60);
        QVERIFY(a != b);
    }

    void sessionRowsFade_data() {
        QTest::addColumn<SessionState>("state");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("opacity");
        QTest::newRow("completed now") << SessionState::completed << 0.0 << 0.7;
        QTest::newRow("idle now") << SessionState::idle << 0.0 << 0.7;
        QTest::newRow("stale now") << SessionState::stale << 0.0 << 0.7;
        QTest::newRow("idle 10 min") << SessionState::idle << 10.0 << 0.58;
        QTest::newRow("idle 30 min") << SessionState::idle << 30.0 << 0.46;
        QTest::newRow("stale 230 min") << SessionState::stale << 230.0 << 0.15;
        QTest::newRow("stale a week") << SessionState::stale << 10080.0 << 0.15;
        QTest::newRow("running 500 min") << SessionState::running << 500.0 << 0.7;
        QTest::newRow("waiting 500 min") << SessionState::waitingForInput << 500.0 << 0.7;
        QTest::newRow("future time") << SessionState::idle << -30.0 << 0.7;
        QTest::newRow("no number") << SessionState::idle << qQNaN() << 0.7;
    }

    void sessionRowsFade() {
        QFETCH(SessionState, state);
        QFETCH(double, minutes);
        QFETCH(double, opacity);
        const double actual = sessionFadeOpacity(state, minutes);
        QVERIFY2(qAbs(actual - opacity) < 0.002, qPrintable(QString::number(actual)));
    }
};

QUORVEL_TEST_GUILESS_MAIN(OptionsTest)

} // namespace options_test

#include "test_options.moc"
