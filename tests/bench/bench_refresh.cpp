// Measures the session monitor over a heavy user's home folder: 100,000 prompts over 3,000 Claude
// sessions in 150 projects with their transcripts, 2,000 Codex rollouts of about 2 MB, 20
// worktrees and an events file of 2,000,000 lines (one left to grow while the app was not
// running), and the main thread's share of a Stop event whose transcript is 40 MB. Runs on one
// core and prints "name value unit". The cold refresh is set beside a plain read of every file of
// the same folder (after one read that warms the cache), measured in the same run.
//
//   bench-refresh [--home DIR] [--keep] [--cpu N] [--dump FILE] [--cold-only]
//
// With --home an existing generated folder is reused (generated there first when empty). With
// --dump the sessions the cold refresh found are written to FILE, one per line in a fixed order,
// to compare two builds' results. --cold-only stops after the cold refresh (for profiling it).
#include "app/MenuBarViewModel.h"
#include "model/SessionKey.h"
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"
#include "sessions/SessionMonitor.h"
#include "sessions/TranscriptAnalyzer.h"
#include "support/AgentHomeBuilder.h"
#include "support/HeavyStore.h"
#include "system/AgentFilePool.h"
#include "system/HomeDirectory.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::heavystore::ClaudeSession;

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double residentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Runs one refresh and waits for it (and the branch queries it starts) to end; its time in ms.
double timedRefresh(SessionMonitor& monitor) {
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    QSignalSpy branches(&monitor, &SessionMonitor::workspaceBranchesRefreshed);
    QElapsedTimer timer;
    timer.start();
    monitor.refreshSessions();
    if (!applied.wait(600000))
        qFatal("refresh did not finish");
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!monitor.projects().isEmpty() && branches.isEmpty())
        branches.wait(600000);
    return ms;
}

// Every regular file under `root`, hidden ones too; links are not followed.
QList<QByteArray> storeFiles(const QString& root) {
    QList<QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFile::encodeName(it.next()));
    return files;
}

// Reads every file through once, as `cat` would; the time in ms.
double plainRead(const QList<QByteArray>& files) {
    static char buffer[128 * 1024];
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& file : files) {
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            qFatal("cannot open %s", file.constData());
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
    return timer.nsecsElapsed() / 1e6;
}

QString described(const AgentSession& s) {
    auto optional = [](const std::optional<QString>& value) {
        return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("-");
    };
    return QStringList{sessionKey(s),
                       s.projectPath,
                       s.displayText,
                       s.startedAt.toString(Qt::ISODateWithMs),
                       s.lastActive.toString(Qt::ISODateWithMs),
                       optional(s.customName),
                       optional(s.sessionMemoryTitle),
                       optional(s.firstUserMessage),
                       optional(s.workingDirectory),
                       optional(s.rolloutFilePath)}
        .join(QLatin1Char('\t'));
}

void dumpSessions(const SessionMonitor& monitor, const QString& path) {
    QStringList lines;
    for (const Project& project : monitor.projects()) {
        for (const AgentSession& s : project.sessions)
            lines.append(project.path + QLatin1Char('\t') + described(s));
        for (const Workspace& workspace : project.workspaces) {
            for (const AgentSession& s : workspace.sessions)
                lines.append(project.path + QLatin1Char('|') + workspace.path + QLatin1Char('\t') +
                             described(s));
        }
    }
    for (const AgentSession& s : monitor.pinnedSessions())
        lines.append(QStringLiteral("pinned\t") + described(s));
    for (const AgentSession& s : monitor.dismissedSessions())
        lines.append(QStringLiteral("dismissed\t") + described(s));
    // Every session the stores give, also those older than the list shows.
    QHash<QString, QString> firstMessages;
    QHash<QString, QString> titles;
    QHash<QString, CodexSessionCacheEntry> rollouts;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString home = homeDirectory();
    for (const AgentSession& s : loadClaudeSessions({}, firstMessages, titles, now, 5, 120, home))
        lines.append(QStringLiteral("store\t") + described(s));
    for (const AgentSession& s : loadCodexSessions({}, rollouts, firstMessages, now, 5, 120, home))
        lines.append(QStringLiteral("store\t") + described(s));
    lines.sort();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // One core, as the goals are stated: the one given with --cpu, else the last one allowed.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        int chosen = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                chosen = cpu;
        }
        const qsizetype cpuAt = arguments.indexOf("--cpu");
        if (cpuAt >= 0 && cpuAt + 1 < arguments.size())
            chosen = arguments.at(cpuAt + 1).toInt();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(chosen, &one);
        if (chosen >= 0 && sched_setaffinity(0, sizeof(one), &one) == 0)
            std::fprintf(stderr, "running on cpu %d\n", chosen);
    }
    QTemporaryDir scratch;
    QString home = scratch.path() + "/home";
    const qsizetype homeAt = arguments.indexOf("--home");
    if (homeAt >= 0 && homeAt + 1 < arguments.size())
        home = QDir(arguments.at(homeAt + 1)).absolutePath();
    scratch.setAutoRemove(!arguments.contains("--keep") && homeAt < 0);
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Timed debug lines would be measured along with the work.
    QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));
    QFile::remove(home + "/.config/tavrik/Quorvel.json");

    quorvel::test::heavystore::Options store;
    store.events = 2000000;
    const QList<ClaudeSession> sessions = quorvel::test::heavystore::claudeSessions(home, store);
    if (!QFileInfo::exists(home + "/.claude/history.jsonl")) {
        QElapsedTimer generation;
        generation.start();
        quorvel::test::heavystore::generate(home, store);
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(home), generation.elapsed() / 1000.0);
    }

    const bool coldOnly = arguments.contains("--cold-only");
    const QList<QByteArray> files = storeFiles(home);
    plainRead(files); // warms the cache
    const double plain = coldOnly ? 0 : plainRead(files);

    SessionMonitor monitor;
    const double cold = timedRefresh(monitor);
    const double rss = residentMegabytes();
    const qsizetype dumpAt = arguments.indexOf("--dump");
    if (dumpAt >= 0 && dumpAt + 1 < arguments.size())
        dumpSessions(monitor, arguments.at(dumpAt + 1));
    if (coldOnly) {
        print("refresh_cold_ms", cold, "ms");
        return 0;
    }
    QList<double> unchanged;
    for (int i = 0; i < 7; ++i)
        unchanged.append(timedRefresh(monitor));
    QList<double> oneTranscript;
    const ClaudeSession& active = sessions.first();
    AgentHomeBuilder agent(home);
    for (int i = 0; i < 7; ++i) {
        AgentHomeBuilder::appendFile(
            agent.transcriptPath(active.id, active.project),
            AgentHomeBuilder::assistantLine(QStringLiteral("more output %1").arg(i)) + '\n');
        AgentHomeBuilder::setModified(agent.transcriptPath(active.id, active.project),
                                      QDateTime::currentDateTimeUtc().addSecs(i));
        oneTranscript.append(timedRefresh(monitor));
    }
    print("refresh_cold_ms", cold, "ms");
    print("plain_read_ms", plain, "ms");
    std::printf("refresh_cold_over_plain_read %.3f ratio\n", cold / plain);
    print("refresh_unchanged_ms", median(unchanged), "ms");
    print("refresh_one_transcript_ms", median(oneTranscript), "ms");

    // Replay of the whole events file at start, on fresh monitors (whose compaction is off, so
    // the file stays as generated): from the call to the tables being in on the main thread.
    QList<double> replays;
    for (int i = 0; i < 3; ++i) {
        SessionMonitor fresh;
        fresh.setEventsFileSizeLimit(0);
        QElapsedTimer timer;
        double replayMs = -1;
        QEventLoop loop; // sleeps as the app's loop does: the replay has the core to itself
        QObject::connect(&fresh, &SessionMonitor::hookEventsReplayed, &loop, [&] {
            replayMs = timer.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        timer.start();
        fresh.loadExistingHookEvents();
        loop.exec();
        if (replayMs < 0 || fresh.hookEvents().isEmpty())
            qFatal("the replay did not finish or found no events");
        replays.append(replayMs);
        // The refresh the replay asks for ends before the next measurement.
        QSignalSpy refreshed(&fresh, &SessionMonitor::refreshApplied);
        if (fresh.isRefreshing())
            refreshed.wait(600000);
    }

    // From a line appended to the events file to the state-change handler.
    QElapsedTimer clock;
    clock.start();
    qint64 calledAt = -1;
    monitor.setOnSessionStateChange(
        [&](const QString&, Provider, SessionState, const QString&) { calledAt = clock.nsecsElapsed(); });
    monitor.startEventsWatcher();
    QList<double> latencies;
    const qint64 base = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 41; ++i) {
        const ClaudeSession& target = sessions.at((i * 37) % sessions.size());
        const QByteArray line = AgentHomeBuilder::eventLine(i % 2 ? "stop" : "notification", target.id,
                                                            target.project, base + i, "claude") +
                                '\n';
        QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
        calledAt = -1;
        const qint64 appendedAt = clock.nsecsElapsed();
        AgentHomeBuilder::appendFile(home + "/.vestrel/events.jsonl", line);
        QElapsedTimer wait;
        wait.start();
        while (calledAt < 0 && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (calledAt < 0)
            qFatal("the handler was not called");
        latencies.append((calledAt - appendedAt) / 1e6);
        if (applied.isEmpty())
            applied.wait(600000);
    }
    print("hook_latency_median_ms", median(latencies), "ms");
    print("replay_events_ms", median(replays), "ms");
    print("rss_after_cold_mb", rss, "MB");

    // A Stop event whose session has a 40 MB transcript: the coordinator's handler on the main
    // thread, and the analysis that runs beside it.
    const QString stopped = QStringLiteral("5a0e0000-0000-4000-a000-000000000040");
    const QString stoppedProject = quorvel::test::heavystore::projectPath(home, 0);
    {
        QString words;
        while (words.size() < 4000)
            words += QStringLiteral("refactor the session list so that pinned items stay on top ");
        const QByteArray assistant = AgentHomeBuilder::assistantLine(words) + '\n';
        QByteArray transcript = AgentHomeBuilder::userLine("start") + '\n';
        while (transcript.size() < 40 * 1024 * 1024)
            transcript += assistant;
        transcript += AgentHomeBuilder::userLine("and now the tests") + '\n' + assistant + assistant;
        AgentHomeBuilder::writeFile(agent.transcriptPath(stopped, stoppedProject), transcript);
    }
    MenuBarViewModel coordinator;
    QList<double> stopGui;
    QList<double> stopAnalysis;
    for (int i = 0; i < 7; ++i) {
        // The main thread's part: the handler, then the verdict's delivery once the agent-file
        // thread is done (waited for outside the timing: on one core it would share the time).
        QElapsedTimer timer;
        timer.start();
        coordinator.handleSessionStateChange(stopped, Provider::claude, SessionState::completed,
                                             stoppedProject);
        double gui = timer.nsecsElapsed() / 1e6;
        agentFilePool().waitForDone();
        timer.restart();
        QCoreApplication::processEvents();
        stopGui.append(gui + timer.nsecsElapsed() / 1e6);
        timer.restart();
        if (!TranscriptAnalyzer::analyzeTranscript(agent.transcriptPath(stopped, stoppedProject)))
            qFatal("the transcript gave no verdict");
        stopAnalysis.append(timer.nsecsElapsed() / 1e6);
    }
    print("stop_event_gui_ms", median(stopGui), "ms");
    print("stop_event_analysis_ms", median(stopAnalysis), "ms");
    return 0;
}
