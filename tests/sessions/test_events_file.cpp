// The hook events file over time: the replay at start reads it from its end and decodes only what
// it needs, yet leaves exactly what reading it whole would; past a size the file is compacted
// while real hook helpers keep appending to it, and no event is lost or taken twice.
#include "sessions/AgentFileText.h"
#include "sessions/EventsFileCompaction.h"
#include "sessions/HookEventReplay.h"
#include "sessions/HookHelperScript.h"
#include "sessions/HookLineDecoding.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>

namespace events_file_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;

constexpr int kOrphanLimit = SessionMonitor::orphanHookRetentionLimit;
constexpr qint64 kOrphanWindow = SessionMonitor::orphanHookRetentionWindow;

// What reading the file from its first line to its last leaves, line by line as the live reader
// takes lines in: the reference the replay is held to.
struct WholeRead {
    QMap<QString, QByteArray> events; // key → encoded event
    QList<QByteArray> orphans;
};

WholeRead readWhole(const QByteArray& bytes, qint64 now) {
    WholeRead read;
    QList<HookEvent> orphans;
    forEachLine(bytes.first(bytes.lastIndexOf('\n') + 1), [&](QByteArrayView line) {
        if (!isValidUtf8(line))
            return true;
        if (const auto event = decodeHookLine(line)) {
            if (const auto key = hookEventKeyText(*event)) {
                read.events.insert(*key, event->encode());
            } else {
                orphans.append(*event);
                orphans.removeIf([&](const HookEvent& e) { return e.timestamp < now - kOrphanWindow; });
                if (orphans.size() > kOrphanLimit)
                    orphans.remove(0, orphans.size() - kOrphanLimit);
            }
        }
        return true;
    });
    for (const HookEvent& orphan : std::as_const(orphans))
        read.orphans.append(orphan.encode());
    return read;
}

WholeRead replayed(const HookEventReplay& replay) {
    WholeRead read;
    for (auto it = replay.events.constBegin(); it != replay.events.constEnd(); ++it)
        read.events.insert(it.key(), it->encode());
    for (const HookEvent& orphan : replay.orphans)
        read.orphans.append(orphan.encode());
    return read;
}

// A line as the hook helper writes it (json.dumps: blanks after separators, this key order).
QByteArray helperLine(const QString& event, const QString& provider, const QString& id, const QString& cwd,
                      qint64 timestamp) {
    return QStringLiteral(
               R"({"event": "%1", "provider": "%2", "session_id": "%3", "cwd": "%4", "timestamp": %5})")
        .arg(event, provider, id, cwd)
        .arg(timestamp)
        .toUtf8();
}

// Writes the real hook helper beside the events file and runs Python that calls its `emit`.
class Helpers {
public:
    Helpers(const TempHome& home, const QString& eventsPath)
        : m_script(
              home.write(".vestrel/ingest_hook_event.py",
                         hookHelperScriptText(eventsPath, home.filePath(".vestrel/backup.json")).toUtf8())) {}

    // A writer that emits `count` stop events for sessions "<prefix>-<n>".
    QProcess* startWriter(const QString& prefix, int count) {
        return start(QStringLiteral("import runpy\n"
                                    "helper = runpy.run_path(%1, run_name='helper')\n"
                                    "for n in range(%2):\n"
                                    "    helper['emit']('Stop', 'claude', '%3-' + str(n), '/work/app')\n")
                         .arg(pythonStringLiteral(m_script))
                         .arg(count)
                         .arg(prefix));
    }

    // A writer that opens the file as the helper does, says "locked", and writes its one line
    // when told to on standard input.
    QProcess* startHeldWriter(const QString& id) {
        return start(
            QStringLiteral("import os, runpy, sys, json\n"
                           "helper = runpy.run_path(%1, run_name='helper')\n"
                           "fd = helper['open_events_file']()\n"
                           "print('locked', flush=True)\n"
                           "sys.stdin.readline()\n"
                           "os.write(fd, (json.dumps({'event': 'stop', 'provider': 'claude', "
                           "'session_id': '%2', 'cwd': '/work/app', 'timestamp': 1}) + '\\n').encode())\n"
                           "os.close(fd)\n")
                .arg(pythonStringLiteral(m_script), id));
    }

private:
    QProcess* start(const QString& program) {
        auto* process = new QProcess;
        m_processes.emplace_back(process);
        process->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program});
        return process;
    }

    QString m_script;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

class EventsFileTest : public QObject {
    Q_OBJECT

private slots:
    void replayLeavesWhatReadingTheWholeFileLeaves_data() {
        QTest::addColumn<QByteArray>("bytes");
        const qint64 t = QDateTime::currentSecsSinceEpoch() - 100;
        auto line = [](const QString& event, const QString& id, const QString& provider, qint64 at) {
            return helperLine(event, provider, id, "/work/app", at) + '\n';
        };
        QTest::newRow("newest of each session")
            << line("stop", "a", "claude", t) + line("notification", "b", "claude", t + 1) +
                   line("user_prompt_submit", "a", "claude", t + 2) + line("stop", "b", "codex", t + 3);
        QTest::newRow("a broken newest line does not hide the one before")
            << line("stop", "a", "claude", t) + line("no_such_event", "a", "claude", t + 1) +
                   helperLine("stop", "claude", "a", "/work/app", t + 2)
                       .replace("\"timestamp\": ", "\"timestamp\": \"") +
                   "\n" +
                   "{\"event\": \"stop\", \"provider\": \"claude\", \"session_id\": \"a\", \"cwd\": "
                   "\"\xff\"}\n";
        QTest::newRow("one session written several ways")
            << line("stop", " a ", "claude", t) + line("notification", "a", "claude", t + 1) +
                   line("stop", "x_y", "codex", t + 2) + line("notification", "x-y", "codex", t + 3) +
                   AgentHomeBuilder::eventLine("stop", "a", QString("/w"), t + 4, std::nullopt) + '\n';
        QTest::newRow("lines of other shapes")
            << AgentHomeBuilder::eventLine("stop", "k1", QString("/w"), t, QString("claude")) + '\n' +
                   HookEvent{HookEvent::EventType::stop, "k2", QString("/w"), t, Provider::codex}.encode() +
                   '\n' + R"({"event":"stop","session_id":"k\u0033","timestamp":5,"provider":"claude"})" +
                   "\n" +
                   R"({"event":"stop","provider":"claude","session_id":"k4","timestamp":5,"x":{"session_id":"k5"}})" +
                   "\n" + line("stop", "k6", "claude", t).chopped(1) + "\r\n" + "\n\n   \n" +
                   line("stop", "k1", "claude", t + 9).chopped(1) + "\r" + line("stop", "k7", "claude", t);
        QByteArray orphans;
        orphans += line("stop", "", "claude", t - kOrphanWindow - 10);
        for (int i = 0; i < kOrphanLimit + 30; ++i)
            orphans += helperLine("stop", "claude", i % 2 ? "" : " ", QString("/p/%1").arg(i), t + i) + '\n';
        orphans += line("stop", "", "claude", t - kOrphanWindow - 20) + line("stop", "keyed", "claude", t);
        QTest::newRow("orphans kept, newest first, within the window") << orphans;
        QTest::newRow("a last line still being written")
            << line("stop", "a", "claude", t) + "{\"event\": \"st";

        // Many sessions, every shape, in random order.
        std::mt19937 random(5);
        QByteArray mixed;
        for (int i = 0; i < 4000; ++i) {
            const QString id = QString("s%1").arg(random() % 300);
            const QString provider = random() % 5 == 0 ? "codex" : "claude";
            static const char* kinds[] = {"stop", "notification", "session_start", "UserPromptSubmit",
                                          "bogus"};
            const QString kind = kinds[random() % 5];
            switch (random() % 6) {
            case 0:
                mixed += AgentHomeBuilder::eventLine(kind, id, QString("/w"), t + i, provider) + '\n';
                break;
            case 1:
                mixed += helperLine(kind, provider, random() % 10 ? id : QString(), "/w", t + i) + '\n';
                break;
            case 2:
                mixed +=
                    "{\"event\": \"stop\", \"session_id\": \"" + id.toUtf8() + "\", \"timestamp\": oops}\n";
                break;
            default:
                mixed += line(kind, id, provider, t + i);
            }
        }
        QTest::newRow("random mix") << mixed;

        // Megabytes, read from the end in blocks: lines across the blocks' edges, and one longer
        // than a block.
        QByteArray large;
        for (int i = 0; large.size() < 3 * 1024 * 1024; ++i) {
            const QString id = QString("b%1").arg(random() % 500);
            const QString cwd = i == 2000 ? QString(1536 * 1024, 'c') : QString(int(random() % 2000), 'd');
            large += AgentHomeBuilder::eventLine(i % 2 ? "stop" : "notification", id, cwd, t + i,
                                                 QString("claude")) +
                     '\n';
        }
        QTest::newRow("lines across read blocks")
            << large + line("stop", "unfinished", "claude", t).chopped(1);
    }

    void replayLeavesWhatReadingTheWholeFileLeaves() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("events.jsonl");
        AgentHomeBuilder::writeFile(path, bytes);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const HookEventReplay replay = replayHookEvents(path, now, kOrphanLimit, kOrphanWindow);
        const WholeRead expected = readWhole(bytes, now);
        QVERIFY(replay.read);
        QCOMPARE(replay.end, quint64(bytes.lastIndexOf('\n') + 1));
        QCOMPARE(replayed(replay).events, expected.events);
        QCOMPARE(replayed(replay).orphans, expected.orphans);
    }

    void compactedLinesReplayAsTheyWere() {
        QHash<QString, HookEvent> events;
        events.insert("claude:a",
                      {HookEvent::EventType::stop, " a", QString("/w \"q\""), 10, Provider::claude});
        events.insert("claude:b", {HookEvent::EventType::notification, "b", std::nullopt, 5, std::nullopt});
        events.insert("codex:c-d",
                      {HookEvent::EventType::sessionStart, "c_d", QString("/x"), 7, Provider::codex});
        const QList<HookEvent> orphans{{HookEvent::EventType::stop, "", QString("/o"), 99, Provider::claude}};
        QTemporaryDir dir;
        const QString path = dir.filePath("events.jsonl");
        AgentHomeBuilder::writeFile(path, compactedEventLines(events, orphans));
        const HookEventReplay replay = replayHookEvents(path, 100, kOrphanLimit, kOrphanWindow);
        QCOMPARE(replay.events.keys().size(), 3);
        for (auto it = events.constBegin(); it != events.constEnd(); ++it)
            QCOMPARE(replay.events.value(it.key()).encode(), it->encode());
        QCOMPARE(replay.orphans.size(), 1);
        QCOMPARE(replay.orphans.first().encode(), orphans.first().encode());
    }

    // Helpers append while the monitor compacts the file again and again: every event reaches the
    // handler once, and a monitor started afterwards finds every session in the smaller file.
    void compactionLosesNoLineWhileHelpersWrite() {
        TempHome home;
        AgentHomeBuilder agent(home.path());
        agent.appendEvents(QByteArray(40000, ' ') + '\n'); // over the limit from the start
        SessionMonitor monitor;
        monitor.setEventsFileSizeLimit(16 * 1024);
        QMap<QString, int> delivered;
        monitor.setOnSessionStateChange(
            [&](const QString& id, Provider, SessionState, const QString&) { ++delivered[id]; });
        QSignalSpy compacted(&monitor, &SessionMonitor::eventsFileCompacted);
        QSignalSpy replayedSpy(&monitor, &SessionMonitor::hookEventsReplayed);
        monitor.startMonitoring();
        QVERIFY(replayedSpy.wait(10000));
        // The file over the limit is compacted before any helper writes.
        QTRY_COMPARE_WITH_TIMEOUT(compacted.count(), 1, 10000);

        Helpers helpers(home, agent.eventsPath());
        constexpr int kWriters = 6;
        constexpr int kEach = 250;
        QList<QProcess*> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.append(helpers.startWriter(QString("w%1").arg(w), kEach));
        for (QProcess* writer : std::as_const(writers)) {
            QVERIFY(QTest::qWaitFor([&] { return writer->state() == QProcess::NotRunning; }, 120000));
            QCOMPARE(writer->exitCode(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), kWriters * kEach, 30000);
        for (auto it = delivered.constBegin(); it != delivered.constEnd(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // Helpers holding the file make a compaction try again later: while six write in a loop,
        // every try may find one of them, and the file grown past the limit is compacted only
        // after the last line was read. It is compacted, and no line is lost either way.
        QTRY_VERIFY_WITH_TIMEOUT(compacted.count() >= 2, 10000);
        QTRY_VERIFY(!monitor.isRefreshing());

        const HookEventReplay replay = replayHookEvents(
            agent.eventsPath(), QDateTime::currentSecsSinceEpoch(), kOrphanLimit, kOrphanWindow);
        QCOMPARE(replay.events.size(), kWriters * kEach);
        for (int w = 0; w < kWriters; ++w) {
            for (int n = 0; n < kEach; ++n)
                QVERIFY(replay.events.contains(QString("claude:w%1-%2").arg(w).arg(n)));
        }
    }

    // A helper that opened the file before a compaction and writes only afterwards: the
    // compaction waits for it, and its line is taken in.
    void compactionWaitsForAHelperHoldingTheFile() {
        TempHome home;
        AgentHomeBuilder agent(home.path());
        SessionMonitor monitor;
        monitor.setEventsFileSizeLimit(4096);
        QStringList delivered;
        monitor.setOnSessionStateChange(
            [&](const QString& id, Provider, SessionState, const QString&) { delivered.append(id); });
        QSignalSpy compacted(&monitor, &SessionMonitor::eventsFileCompacted);
        QSignalSpy replayedSpy(&monitor, &SessionMonitor::hookEventsReplayed);
        monitor.startMonitoring();
        QVERIFY(replayedSpy.wait(10000));

        Helpers helpers(home, agent.eventsPath());
        QProcess* held = helpers.startHeldWriter("late");
        QVERIFY(QTest::qWaitFor([&] { return held->canReadLine(); }, 20000));
        QCOMPARE(held->readLine().trimmed(), QByteArray("locked"));

        const qint64 t = QDateTime::currentSecsSinceEpoch();
        QByteArray lines;
        for (int i = 0; i < 60; ++i)
            lines += helperLine("stop", "claude", QString("early-%1").arg(i), "/work/app", t) + '\n';
        agent.appendEvents(lines);
        QTRY_COMPARE(delivered.size(), 60);
        QTest::qWait(600); // several tries of the compaction
        QCOMPARE(compacted.count(), 0);

        held->write("go\n");
        held->closeWriteChannel();
        QVERIFY(held->waitForFinished(20000));
        QTRY_COMPARE(compacted.count(), 1);
        QTRY_COMPARE(delivered.size(), 61);
        QCOMPARE(delivered.last(), QString("late"));
    }
};

QUORVEL_TEST_GUILESS_MAIN(EventsFileTest)

} // namespace events_file_test

#include "test_events_file.moc"
