// Hook events taken in from a real events file as the hook helper appends it: replay at start,
// which events reach the state-change handler, and the file being cut, replaced or half written.
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace hook_event_intake_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;

struct Call {
    QString sessionId;
    Provider provider;
    SessionState state;
    QString projectPath;

    bool operator==(const Call&) const = default;
};

QDateTime now() {
    return QDateTime::currentDateTimeUtc();
}

qint64 seconds(qint64 ago = 0) {
    return QDateTime::currentSecsSinceEpoch() - ago;
}

// A started monitor over a home holding a few sessions, recording every handler call.
struct Fixture {
    TempHome home;
    AgentHomeBuilder agent{home.path()};
    SessionMonitor monitor;
    QList<Call> calls;

    void prepareSessions() {
        agent.addPrompt("c1", "/work/app", "claude one", now().addSecs(-100));
        agent.addPrompt("c2", "/work/app", "claude two", now().addSecs(-3000));
        agent.addPrompt("c3", "/work/other", "claude three", now().addSecs(-50));
        agent.writeRollout(
            QDate::currentDate(), "rollout-x.jsonl",
            {AgentHomeBuilder::sessionMetaLine("cx-1-2", "/work/app", "2025-01-01T00:00:00Z")});
    }

    // Starts the monitor and waits for its first refresh and the replay of the events file.
    bool start(bool withHandler = true) {
        if (withHandler)
            setHandler();
        QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
        QSignalSpy replayed(&monitor, &SessionMonitor::hookEventsReplayed);
        monitor.startMonitoring();
        return (!applied.isEmpty() || applied.wait(10000)) && (!replayed.isEmpty() || replayed.wait(10000));
    }

    void setHandler() {
        monitor.setOnSessionStateChange(
            [this](const QString& id, Provider provider, SessionState state, const QString& path) {
                calls.append({id, provider, state, path});
            });
    }

    // Appends lines and waits until the monitor has taken in everything written so far.
    bool append(const QByteArray& bytes) {
        agent.appendEvents(bytes);
        QFile file(agent.eventsPath());
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        const quint64 complete = quint64(all.lastIndexOf('\n') + 1);
        return QTest::qWaitFor([&] { return monitor.eventsFileOffset() == complete; }, 5000);
    }

    QByteArray line(const QString& event, const QString& id, qint64 timestamp,
                    const std::optional<QString>& provider = QStringLiteral("claude"),
                    const std::optional<QString>& cwd = std::nullopt) {
        return AgentHomeBuilder::eventLine(event, id, cwd, timestamp, provider) + '\n';
    }
};

class HookEventIntakeTest : public QObject {
    Q_OBJECT

private slots:
    void replayStoresWithoutDelivering();
    void deliverySequences();
    void eventsAreMatchedToKnownSessions();
    void halfWrittenLinesAndBadBytes();
    void truncatedDeletedAndReplacedFiles();
    void oneRefreshPerBatch();
    void orphanEventsArePruned();
    void withoutHandlerTheTablesStillMove();
};

void HookEventIntakeTest::replayStoresWithoutDelivering() {
    Fixture f;
    f.prepareSessions();
    const qint64 t = seconds(98);
    f.agent.appendEvent("Stop", "c1", QString("/work/app"), t);
    f.agent.appendEvent("Notification", "", QString("/work/other"), t);
    f.setHandler();
    f.monitor.startMonitoring();
    // The replay runs off the main thread: nothing is in when the start returns.
    QVERIFY(f.monitor.hookEvents().isEmpty());
    QSignalSpy replayed(&f.monitor, &SessionMonitor::hookEventsReplayed);
    QVERIFY(replayed.wait(10000));
    QVERIFY(f.calls.isEmpty());
    QCOMPARE(f.monitor.hookEvents().size(), 1);
    QCOMPARE(f.monitor.orphanHookEvents().size(), 1);
    QCOMPARE(f.monitor.eventsFileOffset(), quint64(QFileInfo(f.agent.eventsPath()).size()));
    QVERIFY(f.monitor.previousStates().isEmpty());
    // The replay asks for a refresh, which sees the events.
    QTRY_VERIFY(!f.monitor.projects().isEmpty() && !f.monitor.isRefreshing());
    QSignalSpy applied(&f.monitor, &SessionMonitor::refreshApplied);
    f.monitor.refreshSessions();
    QVERIFY(applied.wait());
    const auto sessions = f.monitor.projects().first().sessions;
    const auto c1 =
        std::find_if(sessions.begin(), sessions.end(), [](const auto& s) { return s.id == "c1"; });
    QVERIFY(c1 != sessions.end());
    QCOMPARE(c1->state, SessionState::completed);

    // A later stop for the same session is passed on.
    QVERIFY(f.append(f.line("Stop", "c1", t + 10)));
    QTRY_COMPARE(f.calls, (QList<Call>{{"c1", Provider::claude, SessionState::completed, "/work/app"}}));
}

void HookEventIntakeTest::deliverySequences() {
    Fixture f;
    f.prepareSessions();
    QVERIFY(f.start());
    const qint64 t = seconds(500);
    // Same state twice: once. A stop between: both again.
    QVERIFY(f.append(f.line("notification", "c1", t) + f.line("notification", "c1", t + 1)));
    QVERIFY(f.append(f.line("stop", "c1", t + 2) + f.line("notification", "c1", t + 3)));
    // The same line twice: once, also for Codex.
    QVERIFY(f.append(f.line("session_start", "c3", t) + f.line("session_start", "c3", t)));
    QVERIFY(f.append(f.line("notification", "cx_1_2", t, "codex") +
                     f.line("notification", "cx_1_2", t, "codex")));
    // Codex notifications with new times all pass; other kinds in the same second do not.
    QVERIFY(f.append(f.line("notification", "cx_1_2", t + 1, "codex")));
    QVERIFY(f.append(f.line("stop", "cx_1_2", t + 5, "codex") + f.line("stop", "cx_1_2", t + 5, "codex")));
    QVERIFY(f.append(f.line("UserPromptSubmit", "c3", t + 9)));

    const QList<Call> expected{
        {"c1", Provider::claude, SessionState::waitingForInput, "/work/app"},
        {"c1", Provider::claude, SessionState::completed, "/work/app"},
        {"c1", Provider::claude, SessionState::waitingForInput, "/work/app"},
        {"c3", Provider::claude, SessionState::running, "/work/other"},
        {"cx-1-2", Provider::codex, SessionState::waitingForInput, "/work/app"},
        {"cx-1-2", Provider::codex, SessionState::waitingForInput, "/work/app"},
        {"cx-1-2", Provider::codex, SessionState::completed, "/work/app"},
        {"c3", Provider::claude, SessionState::waitingForInput, "/work/other"},
    };
    QTRY_COMPARE(f.calls, expected);
}

void HookEventIntakeTest::eventsAreMatchedToKnownSessions() {
    Fixture f;
    f.prepareSessions();
    QVERIFY(f.start());
    const qint64 t = seconds(99);
    // No identifier: the session of the line's directory closest in time (c1, not c2).
    QVERIFY(f.append(f.line("Stop", " ", t, "claude", "/work/app/src")));
    // A session not found yet: the event's own identifier and trimmed directory.
    QVERIFY(f.append(f.line("Stop", "new-one", t, std::nullopt, " /work/new \n")));
    QVERIFY(f.append(f.line("Stop", "blank-dir", t, "claude", "  ")));
    // No identifier and no matching directory: nothing.
    QVERIFY(f.append(f.line("Stop", "", t, "claude", "/elsewhere")));
    // Without a provider only Claude sessions are looked at.
    QVERIFY(f.append(f.line("notification", "cx-1-2", t, std::nullopt)));
    const QList<Call> expected{
        {"c1", Provider::claude, SessionState::completed, "/work/app"},
        {"new-one", Provider::claude, SessionState::completed, "/work/new"},
        {"blank-dir", Provider::claude, SessionState::completed, ""},
        {"cx-1-2", Provider::claude, SessionState::waitingForInput, ""},
    };
    QTRY_COMPARE(f.calls, expected);
    QCOMPARE(f.monitor.orphanHookEvents().size(), 2);
}

void HookEventIntakeTest::halfWrittenLinesAndBadBytes() {
    Fixture f;
    f.prepareSessions();
    QVERIFY(f.start());
    const QByteArray whole = f.line("Stop", "c1", seconds(98));
    // A line arriving in two writes is read once, whole.
    f.agent.appendEvents(whole.left(25));
    QVERIFY(f.append(QByteArray()));
    QVERIFY(f.calls.isEmpty());
    QVERIFY(f.append(whole.mid(25)));
    QTRY_COMPARE(f.calls.size(), 1);
    // A line of bad bytes, or of bad JSON, costs only itself.
    QVERIFY(f.append("{\"event\":\"stop\",\"session_id\":\"\xff\xfe\"}\n" + QByteArray("{oops\n") +
                     f.line("Notification", "c3", seconds(40))));
    QTRY_COMPARE(f.calls.size(), 2);
    QCOMPARE(f.calls.last().sessionId, QString("c3"));
}

void HookEventIntakeTest::truncatedDeletedAndReplacedFiles() {
    Fixture f;
    f.prepareSessions();
    f.agent.appendEvents(QByteArray(4000, ' ') + '\n');
    QVERIFY(f.start());
    // Cut shorter than what was read: read again from the start.
    AgentHomeBuilder::writeFile(f.agent.eventsPath(), f.line("Stop", "c1", seconds(99)));
    QTRY_COMPARE(f.calls.size(), 1);
    // Replaced by a new file (written aside, renamed over): read from its start too.
    const QString aside = f.home.filePath(".vestrel/events.new");
    AgentHomeBuilder::writeFile(aside,
                                f.line("Notification", "c3", seconds(49)) + QByteArray(5000, ' ') + '\n');
    QVERIFY(QFile::rename(aside, f.agent.eventsPath()) ||
            (QFile::remove(f.agent.eventsPath()) && QFile::rename(aside, f.agent.eventsPath())));
    QTRY_COMPARE(f.calls.size(), 2);
    QCOMPARE(f.calls.last().sessionId, QString("c3"));
    // Deleted: made again and watched, and later lines still arrive.
    QFile::remove(f.agent.eventsPath());
    QTRY_VERIFY(QFile::exists(f.agent.eventsPath()));
    QVERIFY(f.append(f.line("Stop", "c3", seconds(45))));
    QTRY_COMPARE(f.calls.size(), 3);
}

void HookEventIntakeTest::oneRefreshPerBatch() {
    Fixture f;
    f.prepareSessions();
    QVERIFY(f.start());
    QSignalSpy applied(&f.monitor, &SessionMonitor::refreshApplied);
    const int generation = f.monitor.refreshGeneration();
    QVERIFY(f.append("\n\n  \n"));
    QTRY_VERIFY(f.monitor.refreshGeneration() > generation);
    QVERIFY(applied.wait());
    // The handler ran before the refresh of its batch started.
    int generationSeenByHandler = -1;
    f.monitor.setOnSessionStateChange([&](const QString&, Provider, SessionState, const QString&) {
        generationSeenByHandler = f.monitor.refreshGeneration();
    });
    const int before = f.monitor.refreshGeneration();
    QVERIFY(f.append(f.line("Stop", "c1", seconds(99))));
    QTRY_VERIFY(generationSeenByHandler != -1);
    QCOMPARE(generationSeenByHandler, before);
}

void HookEventIntakeTest::orphanEventsArePruned() {
    Fixture f;
    QVERIFY(f.start());
    QByteArray lines;
    lines += f.line("Stop", "", seconds(49 * 3600), "claude", "/old");
    for (int i = 0; i < 520; ++i)
        lines += f.line("Stop", "", seconds(600 - i), "claude", QString("/p/%1").arg(i));
    QVERIFY(f.append(lines));
    QCOMPARE(f.monitor.orphanHookEvents().size(), SessionMonitor::orphanHookRetentionLimit);
    QCOMPARE(f.monitor.orphanHookEvents().first().cwd, QString("/p/8"));
    QCOMPARE(f.monitor.orphanHookEvents().last().cwd, QString("/p/519"));
}

void HookEventIntakeTest::withoutHandlerTheTablesStillMove() {
    Fixture f;
    f.prepareSessions();
    QVERIFY(f.start(false));
    // One time stamp for the line and the check: the clock may pass a second in between.
    const qint64 t = seconds(99);
    QVERIFY(f.append(f.line("Notification", "c1", t)));
    QCOMPARE(f.monitor.previousStates().value(HookSessionKey{Provider::claude, "c1"}),
             SessionState::waitingForInput);
    QCOMPARE(f.monitor.lastDeliveredEventSignatures().value(HookSessionKey{Provider::claude, "c1"}),
             QString("notification:%1").arg(t));
    f.setHandler();
    QVERIFY(f.append(f.line("Notification", "c1", t + 9)));
    QVERIFY(f.append(f.line("Stop", "c1", t + 19)));
    QTRY_COMPARE(f.calls.size(), 1);
    QCOMPARE(f.calls.first().state, SessionState::completed);
}

QUORVEL_TEST_GUILESS_MAIN(HookEventIntakeTest)

} // namespace hook_event_intake_test

#include "test_hook_event_intake.moc"
