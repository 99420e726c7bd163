#include "support/HeavyStore.h"

#include "support/AgentHomeBuilder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <random>

namespace quorvel::test::heavystore {

namespace heavy_store {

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

} // namespace heavy_store

QList<ClaudeSession> claudeSessions(const QString& home, const Options& options) {
    std::mt19937 random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::uniform_int_distribution<qint64> age(60, 90LL * 24 * 3600);
    QList<ClaudeSession> sessions;
    for (int i = 0; i < options.claudeSessions; ++i) {
        const int p = i % options.projects;
        QString project = projectPath(home, p);
        if (p < options.worktreeProjects && i % 7 == 0)
            project += QStringLiteral("/.claude/worktrees/wt-%1").arg(i % 2 ? 'a' : 'b');
        // One session in twenty was active within the last day.
        const qint64 ago = i % 20 == 0 ? qint64(i % 86000) + 30 : age(random);
        sessions.append({heavy_store::fakeUuid(random), project, now.addSecs(-ago)});
    }
    return sessions;
}

namespace heavy_store {

void generateClaude(const QString& home, const QList<ClaudeSession>& sessions, const Options& options) {
    std::mt19937 random(11);
    AgentHomeBuilder agent(home);
    for (int p = 0; p < options.projects; ++p) {
        const QString project = projectPath(home, p);
        QDir().mkpath(project);
        if (p < options.worktreeProjects) {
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
    prompts.reserve(options.prompts);
    const int sessionCount = int(sessions.size());
    std::uniform_int_distribution<int> whichSession(0, sessionCount - 1);
    for (int k = 0; k < options.prompts; ++k) {
        const int s = k < sessionCount ? k : whichSession(random);
        const qint64 last = sessions.at(s).lastActive.toMSecsSinceEpoch();
        prompts.append({k < sessionCount ? last - 5000 : last - 5000 - (k % 50) * 60000, s});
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
    std::uniform_int_distribution<int> kilobytes(options.transcriptMinKilobytes,
                                                 options.transcriptMaxKilobytes);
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

QStringList generateCodex(const QString& home, const Options& options) {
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
        while (filler.size() < options.rolloutBytes)
            filler += line;
    }
    QStringList ids;
    for (int i = 0; i < options.rollouts; ++i) {
        const QDateTime at = now.addSecs(-qint64(i) * 2400 - 30);
        const QString id = fakeUuid(random);
        ids.append(id);
        const QString cwd = projectPath(home, i % options.projects);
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
        bytes += filler.left(std::max<qint64>(0, options.rolloutBytes - bytes.size()));
        const QString file = agent.writeRollout(
            at.date(), QStringLiteral("rollout-%1-%2.jsonl").arg(at.toString("yyyy-MM-ddTHH-mm-ss"), id), {});
        AgentHomeBuilder::writeFile(file, bytes);
        AgentHomeBuilder::setModified(file, at);
    }
    return ids;
}

void generateEvents(const QString& home, const QList<ClaudeSession>& sessions, const QStringList& codexIds,
                    const Options& options) {
    static const char* kinds[] = {"session_start", "user_prompt_submit", "notification", "stop"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray events;
    events.reserve(50 << 20);
    for (int i = 0; i < options.events; ++i) {
        const qint64 at = now - qint64(options.events - i) * 5;
        const QString kind = QString::fromLatin1(kinds[i % 4]);
        if (i % 50 == 0) {
            events += AgentHomeBuilder::eventLine(kind, "", sessions.at(i % sessions.size()).project, at,
                                                  "claude") +
                      '\n';
        } else if (i % 3 == 0 && !codexIds.isEmpty()) {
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

} // namespace heavy_store

QString projectPath(const QString& home, int project) {
    return home + QStringLiteral("/code/project-%1").arg(project, 3, 10, QLatin1Char('0'));
}

void generate(const QString& home, const Options& options) {
    const QList<ClaudeSession> sessions = claudeSessions(home, options);
    heavy_store::generateClaude(home, sessions, options);
    const QStringList codexIds = heavy_store::generateCodex(home, options);
    heavy_store::generateEvents(home, sessions, codexIds, options);
}

} // namespace quorvel::test::heavystore
