// Measures the session monitor over a heavy user's home folder: 100,000 prompts over 3,000 Claude
// sessions in 150 projects with their transcripts, 2,000 Codex rollouts of about 2 MB, 20
// worktrees and an events file of 200,000 lines. Runs on one core and prints "name value unit".
//
//   bench-refresh [--home DIR] [--keep] [--cpu N]
//
// With --home an existing generated folder is reused (generated there first when empty).
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

#include <sched.h>

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;

namespace {

constexpr int kProjects = 150;
constexpr int kClaudeSessions = 3000;
constexpr int kPrompts = 100000;
constexpr int kRollouts = 2000;
constexpr int kWorktreeProjects = 10; // two worktrees each
constexpr int kEvents = 200000;
constexpr qint64 kRolloutSize = 2 * 1024 * 1024;

struct ClaudeSession {
    QString id;
    QString project;
    QDateTime lastActive;
};

QString fakeUuid(std::mt19937& random) {
    std::uniform_int_distribution<quint32> digits;
    return QStringLiteral("%1-%2-4%3-a%4-%5%6")
        .arg(digits(random), 8, 16, QLatin1Char('0'))
        .arg(digits(random) & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(digits(random) & 0xFFF, 3, 16, QLatin1Char('0'))
        .arg(digits(random) & 0xFFF, 3, 16, QLatin1Char('0'))
        .arg(digits(random) & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(digits(random), 8, 16, QLatin1Char('0'));
}

QString prose(std::mt19937& random, int minWords, int maxWords) {
    static const QStringList words{"refactor", "the",    "session", "list",     "so",    "that",    "pinned",
                                   "items",    "stay",   "on",      "top",      "and",   "add",     "tests",
                                   "for",      "parser", "handle",  "errors",   "when",  "network", "fails",
                                   "update",   "README", "with",    "steps",    "fix",   "flaky",   "build",
                                   "in",       "CI",     "migrate", "database", "schema"};
    std::uniform_int_distribution<int> count(minWords, maxWords);
    std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
    QStringList out;
    const int n = count(random);
    for (int i = 0; i < n; ++i)
        out.append(words.at(pick(random)));
    return out.join(QLatin1Char(' '));
}

QList<ClaudeSession> claudeSessions(const QString& home) {
    std::mt19937 random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::uniform_int_distribution<qint64> age(60, 90LL * 24 * 3600);
    QList<ClaudeSession> sessions;
    for (int i = 0; i < kClaudeSessions; ++i) {
        const int p = i % kProjects;
        QString project = home + QStringLiteral("/code/project-%1").arg(p, 3, 10, QLatin1Char('0'));
        if (p < kWorktreeProjects && i % 7 == 0)
            project += QStringLiteral("/.claude/worktrees/wt-%1").arg(i % 2 ? 'a' : 'b');
        // One session in twenty was active within the last day.
        const qint64 ago = i % 20 == 0 ? qint64(i % 86000) + 30 : age(random);
        sessions.append({fakeUuid(random), project, now.addSecs(-ago)});
    }
    return sessions;
}

void generateClaude(const QString& home, const QList<ClaudeSession>& sessions) {
    std::mt19937 random(11);
    AgentHomeBuilder agent(home);
    for (int p = 0; p < kProjects; ++p) {
        const QString project = home + QStringLiteral("/code/project-%1").arg(p, 3, 10, QLatin1Char('0'));
        QDir().mkpath(project);
        if (p < kWorktreeProjects) {
            QDir().mkpath(project + "/.claude/worktrees/wt-a");
            QDir().mkpath(project + "/.claude/worktrees/wt-b");
        }
    }
    // The history: prompts of every session, oldest first, the newest at the session's last activity.
    struct Prompt {
        qint64 ms;
        int session;
    };
    QList<Prompt> prompts;
    prompts.reserve(kPrompts);
    std::uniform_int_distribution<int> whichSession(0, kClaudeSessions - 1);
    for (int k = 0; k < kPrompts; ++k) {
        const int s = k < kClaudeSessions ? k : whichSession(random);
        const qint64 last = sessions.at(s).lastActive.toMSecsSinceEpoch();
        prompts.append({k < kClaudeSessions ? last - 5000 : last - 5000 - (k % 50) * 60000, s});
    }
    std::sort(prompts.begin(), prompts.end(), [](const Prompt& a, const Prompt& b) { return a.ms < b.ms; });
    QByteArray history;
    history.reserve(40 << 20);
    for (const Prompt& prompt : std::as_const(prompts)) {
        const ClaudeSession& session = sessions.at(prompt.session);
        history += AgentHomeBuilder::historyLine(session.id, session.project, prose(random, 8, 60),
                                                 QDateTime::fromMSecsSinceEpoch(prompt.ms, Qt::UTC)) +
                   '\n';
    }
    AgentHomeBuilder::writeFile(agent.historyPath(), history);

    // Transcripts of 30 to 150 KB, most with a session-memory summary.
    const QByteArray assistant = AgentHomeBuilder::assistantLine(prose(random, 300, 300));
    std::uniform_int_distribution<int> kilobytes(30, 150);
    for (int i = 0; i < sessions.size(); ++i) {
        const ClaudeSession& session = sessions.at(i);
        QByteArray transcript = AgentHomeBuilder::summaryLine(prose(random, 4, 8)) + '\n' +
                                AgentHomeBuilder::userLine(prose(random, 10, 80)) + '\n';
        const int target = kilobytes(random) * 1024;
        while (transcript.size() < target)
            transcript += assistant + '\n';
        const QString file = agent.transcriptPath(session.id, session.project);
        AgentHomeBuilder::writeFile(file, transcript);
        AgentHomeBuilder::setModified(file, session.lastActive);
        if (i % 5 != 0)
            agent.writeSummary(session.id, session.project,
                               "# " + prose(random, 3, 7).toUtf8() + "\n\nDetails.\n");
    }
}

QStringList generateCodex(const QString& home) {
    std::mt19937 random(13);
    AgentHomeBuilder agent(home);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString instructions = prose(random, 600, 600);
    QByteArray filler;
    {
        const QByteArray line =
            QJsonDocument(QJsonObject{{"timestamp", "2025-09-20T10:00:02.000Z"},
                                      {"type", "response_item"},
                                      {"payload", QJsonObject{{"type", "function_call_output"},
                                                              {"call_id", "call_1"},
                                                              {"output", prose(random, 250, 250)}}}})
                .toJson(QJsonDocument::Compact) +
            '\n';
        while (filler.size() < kRolloutSize)
            filler += line;
    }
    QStringList ids;
    for (int i = 0; i < kRollouts; ++i) {
        const QDateTime at = now.addSecs(-qint64(i) * 2400 - 30);
        const QString id = fakeUuid(random);
        ids.append(id);
        const QString cwd =
            home + QStringLiteral("/code/project-%1").arg(i % kProjects, 3, 10, QLatin1Char('0'));
        QJsonObject meta{{"timestamp", at.toString(Qt::ISODateWithMs)},
                         {"type", "session_meta"},
                         {"payload", QJsonObject{{"id", id},
                                                 {"timestamp", at.toString(Qt::ISODateWithMs)},
                                                 {"cwd", cwd},
                                                 {"originator", "codex_cli_rs"},
                                                 {"cli_version", "0.39.0"},
                                                 {"instructions", instructions}}}};
        QByteArray bytes = QJsonDocument(meta).toJson(QJsonDocument::Compact) + '\n';
        bytes += AgentHomeBuilder::codexUserLine(
                     {"<environment_context>\n  <cwd>" + cwd + "</cwd>\n</environment_context>"}) +
                 '\n';
        bytes += AgentHomeBuilder::codexUserLine({prose(random, 8, 40)}) + '\n';
        bytes += filler.left(kRolloutSize - bytes.size());
        const QString file = agent.writeRollout(
            at.date(), QStringLiteral("rollout-%1-%2.jsonl").arg(at.toString("yyyy-MM-ddTHH-mm-ss"), id), {});
        AgentHomeBuilder::writeFile(file, bytes);
        AgentHomeBuilder::setModified(file, at);
    }
    return ids;
}

void generateEvents(const QString& home, const QList<ClaudeSession>& sessions, const QStringList& codexIds) {
    static const char* kinds[] = {"session_start", "user_prompt_submit", "notification", "stop"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray events;
    events.reserve(50 << 20);
    for (int i = 0; i < kEvents; ++i) {
        const qint64 at = now - (kEvents - i) * 5;
        const QString kind = QString::fromLatin1(kinds[i % 4]);
        if (i % 50 == 0) {
            events += AgentHomeBuilder::eventLine(kind, "", sessions.at(i % sessions.size()).project, at,
                                                  "claude") +
                      '\n';
        } else if (i % 3 == 0) {
            QString id = codexIds.at(i % codexIds.size());
            events +=
                AgentHomeBuilder::eventLine(kind, id.replace('-', '_'), std::nullopt, at, "codex") + '\n';
        } else {
            const ClaudeSession& session = sessions.at(i % sessions.size());
            events += AgentHomeBuilder::eventLine(kind, session.id, session.project, at, "claude") + '\n';
        }
    }
    AgentHomeBuilder::writeFile(home + "/.vestrel/events.jsonl", events);
}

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

    QCoreApplication app(argc, argv);
    // Timed debug lines would be measured along with the work.
    QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));
    QFile::remove(home + "/.config/tavrik/Quorvel.json");

    const QList<ClaudeSession> sessions = claudeSessions(home);
    if (!QFileInfo::exists(home + "/.claude/history.jsonl")) {
        QElapsedTimer generation;
        generation.start();
        generateClaude(home, sessions);
        const QStringList codexIds = generateCodex(home);
        generateEvents(home, sessions, codexIds);
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(home), generation.elapsed() / 1000.0);
    }

    SessionMonitor monitor;
    const double cold = timedRefresh(monitor);
    const double rss = residentMegabytes();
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
    print("refresh_unchanged_ms", median(unchanged), "ms");
    print("refresh_one_transcript_ms", median(oneTranscript), "ms");

    // Replay of the whole events file at start, on fresh monitors.
    QList<double> replays;
    for (int i = 0; i < 3; ++i) {
        SessionMonitor fresh;
        QElapsedTimer timer;
        timer.start();
        fresh.loadExistingHookEvents();
        replays.append(timer.nsecsElapsed() / 1e6);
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
    return 0;
}
