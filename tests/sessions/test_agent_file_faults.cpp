// Agent files that fight back: a FIFO where a transcript, summary, rollout, the history or the
// events file should be; files cut short while they are read; a read that never returns. None of
// them may stop the monitor or the readers of the other files.
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"
#include "sessions/HookEventReplay.h"
#include "sessions/SessionMonitor.h"
#include "sessions/TranscriptAnalyzer.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/BlockedReads.h"
#include "system/RawFile.h"

#include <QFile>
#include <QFuture>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace agent_file_faults_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;

// FIFOs made for a test; whatever still waits on one when the test ends (a reader that blocked
// in open) is let go by opening its other end.
class Fifos {
public:
    ~Fifos() {
        for (const QByteArray& path : std::as_const(m_paths)) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    void make(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        const QByteArray encoded = QFile::encodeName(path);
        QVERIFY2(::mkfifo(encoded.constData(), 0600) == 0, encoded.constData());
        m_paths.append(encoded);
    }

private:
    QList<QByteArray> m_paths;
};

// Runs `work` on another thread and tells whether it finished within `ms`.
template <typename Work>
bool finishesWithin(int ms, Work work) {
    QFuture<void> done = QtConcurrent::run(work);
    return QTest::qWaitFor([&] { return done.isFinished(); }, ms);
}

const AgentSession* findSession(const QList<Project>& projects, const QString& id) {
    for (const Project& project : projects) {
        for (const AgentSession& session : project.sessions) {
            if (session.id == id)
                return &session;
        }
    }
    return nullptr;
}

QByteArray assistantTurnLine(const QString& text) {
    return R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":")" +
           text.toUtf8() + R"("}],"stop_reason":"end_turn"},"uuid":"a-1"})";
}

} // namespace agent_file_faults_test

// Opened again for moc, which misreads the raw strings above and would lose the namespace.
namespace agent_file_faults_test {

class AgentFileFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        BlockedReads::setCallHookForTesting({});
        BlockedReads::resetForTesting();
        BlockedReads::resumeAll();
    }
    void onlyRegularFilesOpen();
    void fifosDoNotStopTheMonitor();
    void aFifoHistoryLeavesTheOtherAgent();
    void filesCutShortWhileReadAreSurvived();
    void aReadThatHangsIsPassedOverUntilTheFileChanges();
};

void AgentFileFaultsTest::onlyRegularFilesOpen() {
    TempHome home;
    Fifos fifos;
    const QString regular = home.write("a.jsonl", "line\n");
    const QString fifo = home.filePath("fifo.jsonl");
    fifos.make(fifo);
    QDir().mkpath(home.filePath("folder.jsonl"));

    QVERIFY(finishesWithin(5000, [&] {
        RawFile file(regular);
        QVERIFY(file.isOpen());
        QCOMPARE(file.size(), 5);
        QCOMPARE(file.readAll(), QByteArray("line\n"));
        QCOMPARE(RawFile(fifo).refusal(), RawFile::Refusal::notRegular);
        QCOMPARE(RawFile(home.filePath("folder.jsonl")).refusal(), RawFile::Refusal::notRegular);
        QCOMPARE(RawFile(QStringLiteral("/dev/zero")).refusal(), RawFile::Refusal::notRegular);
        QCOMPARE(RawFile(home.filePath("missing")).refusal(), RawFile::Refusal::cannotOpen);
    }));
}

void AgentFileFaultsTest::fifosDoNotStopTheMonitor() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    Fifos fifos;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    agent.addPrompt("fine", "/home/ana/app", "first prompt", now.addSecs(-300));
    agent.addPrompt("piped", "/home/ana/app", "second prompt", now.addSecs(-200));
    agent.addPrompt("summary-piped", "/home/ana/web", "third prompt", now.addSecs(-100));
    agent.writeTranscript("fine", "/home/ana/app", {AgentHomeBuilder::userLine("Fix the build")});
    fifos.make(agent.transcriptPath("piped", "/home/ana/app"));
    agent.writeTranscript("summary-piped", "/home/ana/web", {AgentHomeBuilder::userLine("Tidy the CSS")});
    fifos.make(agent.path(".claude/projects/-home-ana-web/summary-piped/session-memory/summary.md"));
    const QString day = now.date().toString("yyyy/MM/dd");
    agent.writeRollout(
        now.date(), "rollout-2025-09-20T10-00-00-0199aaaa-0000-7000-8000-000000000001.jsonl",
        {AgentHomeBuilder::sessionMetaLine("0199aaaa-0000-7000-8000-000000000001", "/home/ana/cli",
                                           now.addSecs(-60).toString(Qt::ISODateWithMs)),
         AgentHomeBuilder::codexUserLine({"Explain the parser"})});
    fifos.make(agent.path(".codex/sessions/" + day +
                          "/rollout-2025-09-20T10-05-00-0199bbbb-0000-7000-8000-000000000002.jsonl"));
    fifos.make(agent.eventsPath());

    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    QSignalSpy replayed(&monitor, &SessionMonitor::hookEventsReplayed);
    monitor.startMonitoring();
    QVERIFY(applied.wait(10000));
    QVERIFY(replayed.count() > 0 || replayed.wait(10000));

    const AgentSession* fine = findSession(monitor.projects(), "fine");
    QVERIFY(fine);
    QCOMPARE(fine->firstUserMessage, QStringLiteral("Fix the build"));
    const AgentSession* piped = findSession(monitor.projects(), "piped");
    QVERIFY(piped); // stands on its history line
    QCOMPARE(piped->firstUserMessage, std::nullopt);
    const AgentSession* summaryPiped = findSession(monitor.projects(), "summary-piped");
    QVERIFY(summaryPiped);
    QCOMPARE(summaryPiped->firstUserMessage, QStringLiteral("Tidy the CSS"));
    QCOMPARE(summaryPiped->sessionMemoryTitle, std::nullopt);
    QVERIFY(findSession(monitor.projects(), "0199aaaa-0000-7000-8000-000000000001"));

    // Later refreshes keep going too.
    agent.addPrompt("later", "/home/ana/app", "fourth prompt", now);
    applied.clear();
    monitor.refreshSessions();
    QVERIFY(applied.wait(10000));
    QVERIFY(findSession(monitor.projects(), "later"));

    // The Stop verdict and the replay refuse a FIFO at once.
    QVERIFY(finishesWithin(5000, [&] {
        QCOMPARE(TranscriptAnalyzer::analyzeTranscript(agent.transcriptPath("piped", "/home/ana/app")),
                 std::nullopt);
        QVERIFY(!replayHookEvents(agent.eventsPath(), now.toSecsSinceEpoch(), 10, 3600).read);
    }));
}

void AgentFileFaultsTest::aFifoHistoryLeavesTheOtherAgent() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    Fifos fifos;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    fifos.make(agent.historyPath());
    agent.writeRollout(
        now.date(), "rollout-2025-09-20T10-00-00-0199cccc-0000-7000-8000-000000000003.jsonl",
        {AgentHomeBuilder::sessionMetaLine("0199cccc-0000-7000-8000-000000000003", "/home/ana/cli",
                                           now.addSecs(-60).toString(Qt::ISODateWithMs)),
         AgentHomeBuilder::codexUserLine({"Write the changelog"})});
    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring();
    QVERIFY(applied.wait(10000));
    const AgentSession* codex = findSession(monitor.projects(), "0199cccc-0000-7000-8000-000000000003");
    QVERIFY(codex);
    QCOMPARE(codex->displayText, QStringLiteral("Write the changelog"));
}

void AgentFileFaultsTest::filesCutShortWhileReadAreSurvived() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    // A long transcript whose last turn ends with the agent's answer, and a long events file.
    QList<QByteArray> lines;
    for (int i = 0; i < 4000; ++i) {
        lines.append(AgentHomeBuilder::userLine(QString("prompt %1 ").arg(i) + QString(200, 'p')));
        lines.append(assistantTurnLine(QString("answer %1 ").arg(i) + QString(200, 'a')));
    }
    lines.append(AgentHomeBuilder::userLine("last prompt"));
    lines.append(assistantTurnLine("All done."));
    const QString transcript = agent.writeTranscript("long", "/home/ana/app", lines);
    QFile transcriptFile(transcript);
    QVERIFY(transcriptFile.open(QIODevice::ReadOnly));
    const QByteArray transcriptBytes = transcriptFile.readAll();
    transcriptFile.close();
    const qint64 t = QDateTime::currentSecsSinceEpoch();
    QByteArray events;
    for (int i = 0; i < 40000; ++i)
        events +=
            AgentHomeBuilder::eventLine("stop", QString("s%1").arg(i % 500), "/home/ana/app", t, "claude") +
            '\n';
    agent.appendEvents(events);

    // Another thread keeps cutting both files short and writing them whole again.
    std::atomic<bool> stop{false};
    std::atomic<int> failedWrites{0};
    std::thread cutter([&] {
        std::mt19937 random(7);
        const QByteArray paths[] = {QFile::encodeName(transcript), QFile::encodeName(agent.eventsPath())};
        const QByteArray* contents[] = {&transcriptBytes, &events};
        while (!stop.load()) {
            for (int f = 0; f < 2; ++f) {
                const int fd = ::open(paths[f].constData(), O_WRONLY);
                if (fd < 0)
                    continue;
                bool done = ::ftruncate(fd, off_t(random() % (contents[f]->size() / 4))) == 0;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                done = done && ::ftruncate(fd, 0) == 0;
                done = done && ::pwrite(fd, contents[f]->constData(), size_t(contents[f]->size()), 0) ==
                                   ssize_t(contents[f]->size());
                ::close(fd);
                if (!done)
                    failedWrites.fetch_add(1);
            }
        }
    });
    int verdicts = 0;
    for (int round = 0; round < 300; ++round) {
        const auto verdict = TranscriptAnalyzer::analyzeTranscript(transcript);
        // A verdict on what the file held, or none when it was cut short while read.
        if (verdict)
            ++verdicts;
        const HookEventReplay replay = replayHookEvents(agent.eventsPath(), t, 10, 3600);
        QVERIFY(replay.events.size() <= 500);
    }
    stop.store(true);
    cutter.join();
    QCOMPARE(failedWrites.load(), 0);
    QVERIFY(verdicts > 0);
    // Whole again: the full answer.
    const auto verdict = TranscriptAnalyzer::analyzeTranscript(transcript);
    QVERIFY(verdict);
    QCOMPARE(verdict->message, QStringLiteral("All done."));
    QCOMPARE(replayHookEvents(agent.eventsPath(), t, 10, 3600).events.size(), 500);
}

void AgentFileFaultsTest::aReadThatHangsIsPassedOverUntilTheFileChanges() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    agent.addPrompt("fine", "/home/ana/app", "first prompt", now.addSecs(-300));
    agent.addPrompt("stuck", "/home/ana/app", "second prompt", now.addSecs(-200));
    agent.writeTranscript("fine", "/home/ana/app", {AgentHomeBuilder::userLine("Fix the build")});
    const QString stuckPath =
        agent.writeTranscript("stuck", "/home/ana/app", {AgentHomeBuilder::userLine("Hung")});
    const QByteArray stuckFile = QFile::encodeName(stuckPath);

    // A file system that does not answer for the stuck transcript until released.
    QSemaphore release;
    std::atomic<int> stuckCalls{0};
    BlockedReads::setCallHookForTesting([&](const QByteArray& path) {
        if (path != stuckFile)
            return;
        ++stuckCalls;
        release.acquire();
    });

    SessionMonitor monitor;
    monitor.setReadPatience(std::chrono::milliseconds(300));
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring();
    QVERIFY(applied.wait(10000));
    QVERIFY(stuckCalls.load() >= 1);
    QCOMPARE(findSession(monitor.projects(), "fine")->firstUserMessage, QStringLiteral("Fix the build"));
    QCOMPARE(findSession(monitor.projects(), "stuck")->firstUserMessage, std::nullopt);
    QVERIFY(BlockedReads::isPassedOver(stuckFile));

    // While the call hangs, refreshes do not touch the file again.
    const int callsSoFar = stuckCalls.load();
    applied.clear();
    monitor.refreshSessions();
    QVERIFY(applied.wait(10000));
    QCOMPARE(stuckCalls.load(), callsSoFar);

    // The call comes back; the file changes; it is read again.
    BlockedReads::setCallHookForTesting({});
    release.release(callsSoFar);
    QTRY_VERIFY(!BlockedReads::isPassedOver(stuckFile));
    agent.writeTranscript("stuck", "/home/ana/app", {AgentHomeBuilder::userLine("Unstuck now")},
                          now.addSecs(-10));
    monitor.refreshSessions();
    // A refresh that started before the write may be applied first.
    QTRY_COMPARE_WITH_TIMEOUT(findSession(monitor.projects(), "stuck")->firstUserMessage,
                              QStringLiteral("Unstuck now"), 10000);
}

QUORVEL_TEST_GUILESS_MAIN(AgentFileFaultsTest)

} // namespace agent_file_faults_test

#include "test_agent_file_faults.moc"
