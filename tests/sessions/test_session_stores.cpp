// The Claude and Codex session stores and the session titles, read from real-shaped agent files
// in a temporary home folder.
#include "sessions/AgentFileText.h"
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"
#include "sessions/SessionTitles.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <random>

namespace session_stores_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;

const QDateTime kScanTime = QDateTime(QDate(2025, 9, 20), QTime(12, 0), Qt::UTC);

struct ClaudeRun {
    QHash<QString, QString> firstMessages;
    QHash<QString, QString> titles;
    QList<AgentSession> sessions;
};

ClaudeRun readClaude(const QString& home, const QHash<QString, QString>& overrides = {},
                     ClaudeStoreCache* cache = nullptr, ClaudeRun run = {}) {
    run.sessions =
        loadClaudeSessions(overrides, run.firstMessages, run.titles, kScanTime, 5.0, 120.0, home, cache);
    return run;
}

const AgentSession* byId(const QList<AgentSession>& sessions, const QString& id) {
    for (const AgentSession& session : sessions) {
        if (session.id == id)
            return &session;
    }
    return nullptr;
}

QList<AgentSession> sortedById(QList<AgentSession> sessions) {
    std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return sessions;
}

class SessionStoresTest : public QObject {
    Q_OBJECT

private slots:
    void historyCollapsesToNewestLinePerSession();
    void historySkipsBadLinesAndReadsCrLf();
    void aBadHistoryLineCostsOnlyItself();
    void unsafeSessionIdentifiersAreSkipped();
    void ageStates_data();
    void ageStates();
    void namesAndOverrides();
    void titlesAreReadOnceAndCached();
    void sessionMemoryTitle_data();
    void sessionMemoryTitle();
    void firstUserMessage_data();
    void firstUserMessage();
    void firstUserMessageOnlyWithinReadLimit();
    void historyCacheGivesTheSameAsAFreshRead();
    void historyReadMatchesAFullParseOfEveryLine();
    void historyReadAcrossManyReadBuffers();
    void codexRolloutGivesSession();
    void codexDisplayTextRules_data();
    void codexDisplayTextRules();
    void codexReadsOnlyThirtyLines();
    void codexCacheFollowsModificationDate();
    void codexFallbacksAndIgnoredEntries();
    void codexTimestamps_data();
    void codexTimestamps();
};

void SessionStoresTest::historyCollapsesToNewestLinePerSession() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime ten = kScanTime.addSecs(-100 * 60);
    agent.addPrompt("s1", "/work/old", "first prompt", ten);
    agent.addPrompt("s2", "/work/b", "b one", ten);
    agent.addPrompt("s1", "/work/app", "second prompt", ten.addSecs(3600));
    agent.addPrompt("s3", "/work/c", "tie first", ten);
    agent.addPrompt("s3", "/work/c2", "tie second", ten);
    agent.addPrompt("s1", "/work/older", "older again", ten.addSecs(60));
    // The winning line's project decides which transcript gives the last activity.
    agent.writeTranscript("s1", "/work/app", {AgentHomeBuilder::userLine("hi")}, kScanTime.addSecs(-60));
    agent.writeTranscript("s1", "/work/old", {AgentHomeBuilder::userLine("hi")}, kScanTime.addSecs(-30000));

    const QList<AgentSession> sessions = readClaude(home.path()).sessions;
    QCOMPARE(sessions.size(), 3);
    const AgentSession* s1 = byId(sessions, "s1");
    QVERIFY(s1);
    QCOMPARE(s1->displayText, QString("second prompt"));
    QCOMPARE(s1->projectPath, QString("/work/app"));
    QCOMPARE(s1->startedAt, ten.addSecs(3600));
    QCOMPARE(s1->lastActive, kScanTime.addSecs(-60));
    QCOMPARE(s1->state, SessionState::running);
    QCOMPARE(s1->provider, Provider::claude);
    QVERIFY(!s1->rolloutFilePath && !s1->workingDirectory);
    const AgentSession* s3 = byId(sessions, "s3");
    QCOMPARE(s3->displayText, QString("tie first"));
    // Without a transcript the prompt's own time is the last activity.
    QCOMPARE(s3->lastActive, ten);
    QCOMPARE(s3->state, SessionState::idle);
}

void SessionStoresTest::historySkipsBadLinesAndReadsCrLf() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime at = kScanTime.addDays(-1);
    agent.appendHistory(AgentHomeBuilder::historyLine("good", "/p", "ok", at) + "\r\n");
    agent.appendHistory(
        R"({"display":"x","timestamp":"1700000000000","project":"/p","sessionId":"string-time"})"
        "\r\n");
    agent.appendHistory(R"({"display":"x","timestamp":1700000000000,"sessionId":"no-project"})"
                        "\n");
    agent.appendHistory(
        R"({"display":"x","timestamp":1700000000000,"project":"/p","sessionId":"bad-name","name":5})"
        "\n");
    agent.appendHistory("not json at all\n\n");
    agent.appendHistory(
        R"({"display":"n","timestamp":1700000000000,"project":"/p","sessionId":"null-name","name":null})"
        "\r\n");
    // A last line still being written does not count, and costs nothing else.
    agent.appendHistory(R"({"display":"half","timestamp":17000)");

    const QList<AgentSession> sessions = readClaude(home.path()).sessions;
    QCOMPARE(sessions.size(), 2);
    QVERIFY(byId(sessions, "good"));
    QCOMPARE(byId(sessions, "null-name")->customName, std::nullopt);
    QCOMPARE(byId(sessions, "good")->state, SessionState::stale);
}

void SessionStoresTest::aBadHistoryLineCostsOnlyItself() {
    const QByteArray separator2028 = QString(QChar(0x2028)).toUtf8();
    const QByteArray withSeparator = AgentHomeBuilder::historyLine(
        "c", "/p", QString::fromUtf8("first" + separator2028 + "second"), kScanTime.addSecs(-60));
    QVERIFY(withSeparator.contains(separator2028)); // raw, as the agent writes it
    const QByteArray notUtf8 =
        "{\"display\":\"\xff\xfe\",\"timestamp\":1,\"project\":\"/p\",\"sessionId\":\"b\"}\n";
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("a", "/p", "fine", kScanTime);
    agent.appendHistory(notUtf8);
    agent.appendHistory(withSeparator + "\n");
    agent.appendHistory("\xc3\x28\n");
    agent.addPrompt("d", "/p", "after them", kScanTime);
    const QList<AgentSession> sessions = readClaude(home.path()).sessions;
    QCOMPARE(sessions.size(), 3);
    QVERIFY(byId(sessions, "a") && byId(sessions, "d"));
    QCOMPARE(byId(sessions, "c")->displayText, QString::fromUtf8("first" + separator2028 + "second"));
    // Also when the bad bytes arrive after the file was read once, and in the unfinished last line.
    TempHome second;
    AgentHomeBuilder again(second.path());
    again.addPrompt("a", "/p", "fine", kScanTime);
    ClaudeStoreCache cache;
    QCOMPARE(readClaude(second.path(), {}, &cache).sessions.size(), 1);
    again.appendHistory(notUtf8);
    again.appendHistory(withSeparator + "\n");
    QCOMPARE(readClaude(second.path(), {}, &cache).sessions.size(), 2);
    again.appendHistory("\xc3\x28");
    QCOMPARE(readClaude(second.path(), {}, &cache).sessions.size(), 2);
    QCOMPARE(readClaude(second.path(), {}, nullptr).sessions.size(), 2);
}

void SessionStoresTest::unsafeSessionIdentifiersAreSkipped() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("../../escape", "/p", "walks out", kScanTime);
    agent.addPrompt("..", "/p", "parent", kScanTime);
    agent.addPrompt("fine", "/p", "stays", kScanTime);
    // A project path that would name a folder outside the projects folder reads no files.
    agent.addPrompt("odd-project", "..", "listed on its own", kScanTime.addSecs(-600));
    AgentHomeBuilder::writeFile(agent.path(".claude/odd-project.jsonl"),
                                AgentHomeBuilder::userLine("outside") + '\n');
    AgentHomeBuilder::setModified(agent.path(".claude/odd-project.jsonl"), kScanTime);
    const auto sessions = readClaude(home.path()).sessions;
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions.first().id, QString("fine"));
    QCOMPARE(sessions.last().lastActive, kScanTime.addSecs(-600));
    QCOMPARE(sessions.last().firstUserMessage, std::nullopt);
}

void SessionStoresTest::ageStates_data() {
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<SessionState>("state");
    QTest::newRow("2 minutes") << qint64(120) << SessionState::running;
    QTest::newRow("exactly 5 minutes") << qint64(300) << SessionState::idle;
    QTest::newRow("10 minutes") << qint64(600) << SessionState::idle;
    QTest::newRow("exactly 120 minutes") << qint64(7200) << SessionState::stale;
    QTest::newRow("3 hours") << qint64(3 * 3600) << SessionState::stale;
    QTest::newRow("in the future") << qint64(-60) << SessionState::running;
}

void SessionStoresTest::ageStates() {
    QFETCH(qint64, ageSeconds);
    QFETCH(SessionState, state);
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("s", "/p", "x", kScanTime.addDays(-3));
    agent.writeTranscript("s", "/p", {AgentHomeBuilder::userLine("x")}, kScanTime.addSecs(-ageSeconds));
    QCOMPARE(readClaude(home.path()).sessions.first().state, state);
}

void SessionStoresTest::namesAndOverrides() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("named", "/p", "x", kScanTime, QString("From history"));
    agent.addPrompt("overridden", "/p", "x", kScanTime, QString("From history"));
    agent.addPrompt("plain", "/p", "x", kScanTime);
    const auto sessions =
        readClaude(home.path(), {{"claude:overridden", "Mine"}, {"codex:plain", "Other agent"}}).sessions;
    QCOMPARE(byId(sessions, "named")->customName, QString("From history"));
    QCOMPARE(byId(sessions, "overridden")->customName, QString("Mine"));
    QCOMPARE(byId(sessions, "plain")->customName, std::nullopt);
}

void SessionStoresTest::titlesAreReadOnceAndCached() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("s", "/work/my app", "prompt", kScanTime);
    agent.addPrompt("untitled", "/work/my app", "prompt", kScanTime);
    agent.writeSummary("s", "/work/my app", "\n\n# Fixing the login\nmore text\n");
    agent.writeTranscript(
        "s", "/work/my app",
        {AgentHomeBuilder::summaryLine("old"), AgentHomeBuilder::userLine("Please fix login\nthanks")});
    agent.writeTranscript("untitled", "/work/my app", {AgentHomeBuilder::assistantLine("hello")});

    ClaudeStoreCache cache;
    ClaudeRun run = readClaude(home.path(), {}, &cache);
    const AgentSession* s = byId(run.sessions, "s");
    QCOMPARE(s->sessionMemoryTitle, QString("Fixing the login"));
    QCOMPARE(s->firstUserMessage, QString("Please fix login"));
    QCOMPARE(run.titles, (QHash<QString, QString>{{"claude:s", "Fixing the login"}}));
    QCOMPARE(run.firstMessages, (QHash<QString, QString>{{"claude:s", "Please fix login"}}));
    QCOMPARE(byId(run.sessions, "untitled")->firstUserMessage, std::nullopt);

    // Found titles stay for the process; missing ones are looked for again.
    QFile::remove(agent.path(".claude/projects/-work-my-app/s/session-memory/summary.md"));
    agent.writeTranscript("untitled", "/work/my app", {AgentHomeBuilder::userLine("late arrival")});
    run = readClaude(home.path(), {}, &cache, run);
    QCOMPARE(byId(run.sessions, "s")->sessionMemoryTitle, QString("Fixing the login"));
    QCOMPARE(byId(run.sessions, "untitled")->firstUserMessage, QString("late arrival"));
}

void SessionStoresTest::sessionMemoryTitle_data() {
    QTest::addColumn<QByteArray>("markdown");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::newRow("heading after blank lines")
        << QByteArray("\n  \n# Word\n") << std::optional<QString>("Word");
    QTest::newRow("only hashes") << QByteArray("###\nnext") << std::optional<QString>("###");
    QTest::newRow("indented sentence")
        << QByteArray("\t  A plain sentence.  \n# later") << std::optional<QString>("A plain sentence.");
    QTest::newRow("deep heading") << QByteArray("### Three  words here \n")
                                  << std::optional<QString>("Three  words here");
    QTest::newRow("blank") << QByteArray(" \n\t\n") << std::optional<QString>();
    QTest::newRow("empty") << QByteArray() << std::optional<QString>();
    QTest::newRow("not UTF-8") << QByteArray("# Title \xff\n") << std::optional<QString>();
}

void SessionStoresTest::sessionMemoryTitle() {
    QFETCH(QByteArray, markdown);
    QFETCH(std::optional<QString>, title);
    TempHome home;
    AgentHomeBuilder(home.path()).writeSummary("s", "/p", markdown);
    QCOMPARE(loadSessionMemoryTitle("s", "/p", home.path()), title);
}

void SessionStoresTest::firstUserMessage_data() {
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<std::optional<QString>>("message");
    using B = AgentHomeBuilder;
    QTest::newRow("after summary and assistant")
        << QList<QByteArray>{B::summaryLine("s"), B::assistantLine("hi"),
                             B::userLine("\n  first line\nsecond")}
        << std::optional<QString>("first line");
    QTest::newRow("text block beside a tool result")
        << QList<QByteArray>{B::userBlocksLine({"from block"}, true)} << std::optional<QString>("from block");
    QTest::newRow("tool results only, then a prompt")
        << QList<QByteArray>{B::userBlocksLine({}, true), B::userLine("next one")}
        << std::optional<QString>("next one");
    QTest::newRow("blocks joined with a blank")
        << QList<QByteArray>{B::userBlocksLine({"one", "two"})} << std::optional<QString>("one two");
    QTest::newRow("bare string in the blocks")
        << QList<QByteArray>{R"({"type":"user","message":{"role":"user","content":["text",{"text":"x"}]}})"}
        << std::optional<QString>();
    QTest::newRow("role not user")
        << QList<QByteArray>{R"({"type":"user","message":{"role":"assistant","content":"no"}})"}
        << std::optional<QString>();
    QTest::newRow("a line of bad bytes costs only itself")
        << QList<QByteArray>{"{\"type\":\"user\",\"x\":\"\xff\"}", B::userLine("still found")}
        << std::optional<QString>("still found");
    QTest::newRow("blank message") << QList<QByteArray>{B::userLine("  \n ")} << std::optional<QString>();

    // What the agent writes itself after /clear, a resume or a local command, as it writes it.
    const QByteArray caveat =
        R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<local-command-caveat>Caveat: The messages below were generated by the user while running local commands. DO NOT respond to these messages or otherwise consider them in your response unless the user explicitly asks you to.</local-command-caveat>"},"isMeta":true,"uuid":"3b1c","timestamp":"2025-09-20T11:58:01.120Z"})";
    const QByteArray clear =
        R"({"parentUuid":"3b1c","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n            <command-message>clear</command-message>\n            <command-args></command-args>"},"uuid":"5d2e","timestamp":"2025-09-20T11:58:01.118Z"})";
    const QByteArray stdoutEmpty =
        R"({"parentUuid":"5d2e","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<local-command-stdout></local-command-stdout>"},"uuid":"7f40","timestamp":"2025-09-20T11:58:01.121Z"})";
    const QByteArray modelStdout =
        R"({"parentUuid":"7f40","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<local-command-stdout>Set model to \u001b[1mopus (claude-opus-4-1-20250805)\u001b[22m</local-command-stdout>"},"uuid":"8a51","timestamp":"2025-09-20T11:58:09.004Z"})";
    const QByteArray stderrLine =
        R"({"parentUuid":"8a51","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<local-command-stderr>Error: no such command</local-command-stderr>"},"uuid":"8a52","timestamp":"2025-09-20T11:58:09.010Z"})";
    const QByteArray typed =
        R"({"parentUuid":"7f40","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"rename the export button"},"uuid":"9b62","timestamp":"2025-09-20T11:58:20.433Z"})";
    // A custom slash command: its name and arguments, then the prompt it expands to, marked meta.
    const QByteArray reviewCommand =
        R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":"<command-message>review is running…</command-message>\n<command-name>/review</command-name>\n<command-args>src/app</command-args>"},"uuid":"a173","timestamp":"2025-09-20T11:59:00.010Z"})";
    const QByteArray reviewExpanded =
        R"({"parentUuid":"a173","isSidechain":false,"userType":"external","cwd":"/p","sessionId":"s","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":[{"type":"text","text":"Review the changes under src/app for bugs.\n"}]},"isMeta":true,"uuid":"b284","timestamp":"2025-09-20T11:59:00.011Z"})";
    QTest::newRow("after /clear") << QList<QByteArray>{caveat, clear, stdoutEmpty, typed}
                                  << std::optional<QString>("rename the export button");
    QTest::newRow("resumed, with a local command's output")
        << QList<QByteArray>{B::summaryLine("Export button"), caveat, modelStdout, stderrLine, typed}
        << std::optional<QString>("rename the export button");
    QTest::newRow("custom command and its expansion passed over")
        << QList<QByteArray>{reviewCommand, reviewExpanded, typed}
        << std::optional<QString>("rename the export button");
    QTest::newRow("nothing typed yet")
        << QList<QByteArray>{caveat, clear, stdoutEmpty} << std::optional<QString>();
    QTest::newRow("a prompt that only mentions a wrapper is kept")
        << QList<QByteArray>{B::userLine("why does <command-name> show up in titles?")}
        << std::optional<QString>("why does <command-name> show up in titles?");
    QTest::newRow("a wrapper followed by typed text is kept")
        << QList<QByteArray>{B::userLine("<command-args>x</command-args> and then some")}
        << std::optional<QString>("<command-args>x</command-args> and then some");
    QTest::newRow("an unclosed wrapper is kept")
        << QList<QByteArray>{B::userLine("<local-command-stdout>half")}
        << std::optional<QString>("<local-command-stdout>half");
    QTest::newRow("isMeta false is typed")
        << QList<QByteArray>{R"({"type":"user","isMeta":false,"message":{"role":"user","content":"go"}})"}
        << std::optional<QString>("go");
}

void SessionStoresTest::firstUserMessage() {
    QFETCH(QList<QByteArray>, lines);
    QFETCH(std::optional<QString>, message);
    TempHome home;
    AgentHomeBuilder(home.path()).writeTranscript("s", "/p", lines);
    QCOMPARE(loadFirstUserMessage("s", "/p", home.path()), message);
    QCOMPARE(loadFirstUserMessage("../s", "/p", home.path()), std::nullopt);
}

void SessionStoresTest::firstUserMessageOnlyWithinReadLimit() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QByteArray filler = AgentHomeBuilder::assistantLine(QString(1000, QChar(u'é')));
    QList<QByteArray> lines;
    qsizetype size = 0;
    while (size < kFirstUserMessageReadLimit) {
        lines.append(filler);
        size += filler.size() + 1;
    }
    lines.append(AgentHomeBuilder::userLine("too late"));
    agent.writeTranscript("late", "/p", lines);
    QCOMPARE(loadFirstUserMessage("late", "/p", home.path()), std::nullopt);

    // A multi-byte character cut by the limit does not hide a message found before it.
    const QByteArray first = AgentHomeBuilder::userLine("found early") + '\n';
    QByteArray pad = "{\"type\":\"assistant\",\"pad\":\"";
    pad += QByteArray(kFirstUserMessageReadLimit - 1 - first.size() - pad.size(), 'x');
    pad += "\xc3\xa9\"}\n"; // "é" starts at the last byte read
    AgentHomeBuilder::writeFile(agent.transcriptPath("early", "/p"), first + pad);
    QCOMPARE(first.size() + pad.indexOf("\xc3"), kFirstUserMessageReadLimit - 1);
    QCOMPARE(loadFirstUserMessage("early", "/p", home.path()), QString("found early"));
}

void SessionStoresTest::historyCacheGivesTheSameAsAFreshRead() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    for (int i = 0; i < 30; ++i)
        agent.addPrompt(QString("s%1").arg(i % 7), QString("/p%1").arg(i % 3), QString("prompt %1").arg(i),
                        kScanTime.addSecs(-i * 10));
    ClaudeStoreCache cache;
    auto compareWithFresh = [&] {
        const auto cached = sortedById(readClaude(home.path(), {}, &cache).sessions);
        const auto fresh = sortedById(readClaude(home.path()).sessions);
        QCOMPARE(cached, fresh);
    };
    compareWithFresh();
    // Grown with a newer prompt for a known session and a new session.
    agent.addPrompt("s3", "/p9", "newest", kScanTime.addSecs(5));
    agent.addPrompt("new", "/p1", "hello", kScanTime);
    compareWithFresh();
    QCOMPARE(byId(readClaude(home.path(), {}, &cache).sessions, "s3")->displayText, QString("newest"));
    // A half-written line is left for later, then counted once whole.
    const QByteArray line = AgentHomeBuilder::historyLine("late", "/p1", "late", kScanTime);
    agent.appendHistory(line.left(20));
    compareWithFresh();
    agent.appendHistory(line.mid(20) + '\n');
    compareWithFresh();
    QVERIFY(byId(readClaude(home.path(), {}, &cache).sessions, "late"));
    // Rewritten in place with other contents: read from the start again.
    AgentHomeBuilder::writeFile(agent.historyPath(),
                                AgentHomeBuilder::historyLine("only", "/x", "y", kScanTime) + '\n');
    compareWithFresh();
    QCOMPARE(readClaude(home.path(), {}, &cache).sessions.size(), 1);
    // Removed: nothing.
    QFile::remove(agent.historyPath());
    QVERIFY(readClaude(home.path(), {}, &cache).sessions.isEmpty());
}

// What the history gives, session by session, when every line goes through the full JSON parser.
QStringList sessionsByFullParse(const QByteArray& history) {
    QList<HistoryEntry> winners;
    QHash<QString, qsizetype> indexById;
    forEachJsonLine(history, [&](QByteArrayView line) {
        auto entry = HistoryEntry::fromFullJson(line);
        if (!entry)
            return false;
        if (!isSafePathComponent(entry->sessionId))
            return true;
        const auto found = indexById.constFind(entry->sessionId);
        if (found == indexById.constEnd()) {
            indexById.insert(entry->sessionId, winners.size());
            winners.append(*entry);
        } else if (entry->timestamp > winners.at(*found).timestamp) {
            winners[*found] = *entry;
        }
        return true;
    });
    QStringList out;
    for (const HistoryEntry& e : std::as_const(winners))
        out.append(
            QStringList{e.sessionId, e.project, e.display, QString::number(e.timestamp), e.name.value_or("-")}
                .join('|'));
    return out;
}

QStringList described(const QList<AgentSession>& sessions) {
    QStringList out;
    for (const AgentSession& s : sessions)
        out.append(QStringList{s.id, s.projectPath, s.displayText,
                               QString::number(s.startedAt.toMSecsSinceEpoch()), s.customName.value_or("-")}
                       .join('|'));
    return out;
}

void SessionStoresTest::historyReadMatchesAFullParseOfEveryLine() {
    // Lines whose identifiers are written in different ways, lines only the full parser reads,
    // lines it refuses, and one longer than any read buffer.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray longDisplay = QByteArray(300 * 1024, 'w');
    const QList<QByteArray> lines{
        R"({"display":"plain","timestamp":10,"project":"/w/a","sessionId":"abc"})",
        R"({"display":"raw mark before the id","timestamp":20,"project":"/w/a","sessionId":")" + bom +
            R"(abc"})",
        R"({"display":"escaped id","timestamp":30,"project":"/w/b","sessionId":"\u0061bc"})",
        R"({"display":"not newer","timestamp":30,"project":"/w/b","sessionId":"abc"})",
        R"({"display":"escaped mark is another id","timestamp":5,"project":"/w","sessionId":"\ufeffabc"})",
        R"({"display":"lone high","timestamp":1,"project":"/w","sessionId":"\ud800"})",
        R"({"display":"lone low","timestamp":1,"project":"/w","sessionId":"\udc00"})",
        R"({"display":")" + bom +
            R"(\nmark after an escape","timestamp":2,"project":"/w","sessionId":"\ud800"})",
        R"({"display":"pair","timestamp":1,"project":"/w","sessionId":"\ud83d\ude00"})",
        "{\"display\":\"raw pair\",\"timestamp\":2,\"project\":\"/w\",\"sessionId\":\"\xF0\x9F\x98\x80\"}",
        R"({"display":"refused: a number no double holds","timestamp":99,"project":"/w","sessionId":"abc","n":1e999})",
        R"({"display":"zero fraction, full parser","timestamp":40.0,"project":"/w/c","sessionId":"abc","name":"Named"})",
        R"({"display":"duplicate key","display":"second","timestamp":41,"project":"/w/c","sessionId":"dup","name":null})",
        R"({"display":")" + longDisplay + R"(","timestamp":50,"project":"/w/long","sessionId":"long"})",
        R"({"display":"unsafe","timestamp":1,"project":"/w","sessionId":"a\/b"})",
        R"({"display":"crlf","timestamp":3,"project":"/w","sessionId":"crlf"})"
        "\r",
        "not json at all",
        "{\"display\":\"bad bytes \xff\",\"timestamp\":100,\"project\":\"/w\",\"sessionId\":\"abc\"}",
    };
    QByteArray history;
    for (const QByteArray& line : lines)
        history += line + '\n';
    const QStringList expected = sessionsByFullParse(history);
    // abc (three spellings), U+FEFF abc, two lone halves, the pair (two spellings), dup, long,
    // crlf; not the unsafe one.
    QCOMPARE(expected.size(), 8);
    QVERIFY(expected.contains("abc|/w/c|zero fraction, full parser|40|Named"));

    TempHome home;
    AgentHomeBuilder agent(home.path());
    AgentHomeBuilder::writeFile(agent.historyPath(), history);
    QCOMPARE(described(readClaude(home.path()).sessions), expected);

    // Read as it grows, cut anywhere (inside characters and marks too): each reading gives what
    // a fresh read of the same bytes gives, and the last the whole file's answer.
    ClaudeStoreCache cache;
    AgentHomeBuilder::writeFile(agent.historyPath(), {});
    for (qsizetype at = 0; at < history.size(); at += 4099) {
        agent.appendHistory(history.mid(at, 4099));
        const QStringList grown = described(readClaude(home.path(), {}, &cache).sessions);
        QCOMPARE(grown, described(readClaude(home.path()).sessions));
    }
    QCOMPARE(described(readClaude(home.path(), {}, &cache).sessions), expected);
}

void SessionStoresTest::historyReadAcrossManyReadBuffers() {
    // Several megabytes of lines of every length, so that lines and line ends fall at every
    // place of the reader's buffer, and a session's winning line is taken over by longer and
    // shorter ones, with equal times (the first stays) and older ones (ignored) between.
    std::mt19937 random(7);
    QByteArray history;
    while (history.size() < 3 * 1024 * 1024) {
        const QString id = QString("s%1").arg(random() % 40);
        const qint64 time = qint64(random() % 5000);
        const QString display = QString(int(random() % 3000), QChar('a' + int(random() % 26)));
        history += AgentHomeBuilder::historyLine(id, "/w/" + id, display,
                                                 QDateTime::fromMSecsSinceEpoch(time, Qt::UTC)) +
                   (random() % 5 == 0 ? "\r\n" : "\n");
    }
    const QStringList expected = sessionsByFullParse(history);
    QCOMPARE(expected.size(), 40);

    TempHome home;
    AgentHomeBuilder agent(home.path());
    AgentHomeBuilder::writeFile(agent.historyPath(), history);
    QCOMPARE(described(readClaude(home.path()).sessions), expected);

    // Grown in uneven steps through one cache: the same answer as each fresh read.
    ClaudeStoreCache cache;
    AgentHomeBuilder::writeFile(agent.historyPath(), {});
    for (qsizetype at = 0; at < history.size();) {
        const qsizetype step = 1 + qsizetype(random() % (400 * 1024));
        agent.appendHistory(history.mid(at, step));
        at += step;
        QCOMPARE(described(readClaude(home.path(), {}, &cache).sessions),
                 described(readClaude(home.path()).sessions));
    }
    QCOMPARE(described(readClaude(home.path(), {}, &cache).sessions), expected);
}

void SessionStoresTest::codexRolloutGivesSession() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QString file = agent.writeRollout(
        QDate(2025, 9, 20), "rollout-2025-09-20T10-00-00-abc.jsonl",
        {AgentHomeBuilder::sessionMetaLine("019a-abc", "/work/tool", "2025-09-20T10:00:00.250Z"),
         AgentHomeBuilder::codexUserLine({"<environment_context>cwd</environment_context>"}),
         AgentHomeBuilder::codexUserLine({"Add a ", "flag"})},
        kScanTime.addSecs(-30));
    QHash<QString, CodexSessionCacheEntry> cache;
    QHash<QString, QString> firstMessages;
    const auto sessions = loadCodexSessions({{"codex:019a-abc", "Named"}}, cache, firstMessages, kScanTime, 5,
                                            120, home.path());
    QCOMPARE(sessions.size(), 1);
    const AgentSession& s = sessions.first();
    QCOMPARE(s.id, QString("019a-abc"));
    QCOMPARE(s.projectPath, QString("/work/tool"));
    QCOMPARE(s.displayText, QString("Add a flag"));
    QCOMPARE(s.firstUserMessage, QString("Add a flag"));
    QCOMPARE(s.startedAt, QDateTime(QDate(2025, 9, 20), QTime(10, 0, 0, 250), Qt::UTC));
    QCOMPARE(s.lastActive, kScanTime.addSecs(-30));
    QCOMPARE(s.state, SessionState::running);
    QCOMPARE(s.provider, Provider::codex);
    QCOMPARE(s.rolloutFilePath, file);
    QCOMPARE(s.customName, QString("Named"));
    QCOMPARE(cache.value(file).session.customName, std::nullopt);
    QCOMPARE(firstMessages.value("codex:019a-abc"), QString("Add a flag"));
}

void SessionStoresTest::codexDisplayTextRules_data() {
    QTest::addColumn<QStringList>("firstPrompt");
    QTest::addColumn<QString>("expected");
    const QString fiveHundred = QString(500, 'a');
    QTest::newRow("500 characters shortened to 200") << QStringList{fiveHundred} << QString(200, 'a');
    QTest::newRow("501 characters rejected") << QStringList{QString(501, 'a')} << QString("fallback prompt");
    QTest::newRow("500 emoji counted as characters")
        << QStringList{QString("👍").repeated(500)} << QString("👍").repeated(200);
    QTest::newRow("hash skipped") << QStringList{"# AGENTS.md"} << QString("fallback prompt");
    QTest::newRow("angle after blanks skipped")
        << QStringList{"  \n<user_instructions>"} << QString("fallback prompt");
    QTest::newRow("parts run together") << QStringList{"one", "two"} << QString("onetwo");
    QTest::newRow("blank") << QStringList{"   "} << QString("fallback prompt");
}

void SessionStoresTest::codexDisplayTextRules() {
    QFETCH(QStringList, firstPrompt);
    QFETCH(QString, expected);
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.writeRollout(QDate(2025, 1, 2), "r.jsonl",
                       {AgentHomeBuilder::sessionMetaLine("id", "/w", "2025-01-02T00:00:00Z"),
                        AgentHomeBuilder::codexUserLine(firstPrompt),
                        AgentHomeBuilder::codexUserLine({"fallback prompt"})});
    QHash<QString, CodexSessionCacheEntry> cache;
    QHash<QString, QString> first;
    const auto sessions = loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path());
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions.first().displayText, expected);
}

void SessionStoresTest::codexReadsOnlyThirtyLines() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    QList<QByteArray> lines{AgentHomeBuilder::sessionMetaLine("id", "/w", "2025-01-02T00:00:00Z")};
    // A non-object item in the content makes that item count for nothing.
    lines.append(R"({"type":"response_item","payload":{"role":"user","content":["bare",{"text":"x"}]}})");
    while (lines.size() < 30)
        lines.append(R"({"type":"event_msg","payload":{"type":"token_count"}})");
    lines.append(AgentHomeBuilder::codexUserLine({"on line 31"}));
    // Megabytes after the head are never needed.
    lines.append(QByteArray(3 << 20, 'x'));
    agent.writeRollout(QDate(2025, 1, 2), "rollout-base.jsonl", lines);
    QHash<QString, CodexSessionCacheEntry> cache;
    QHash<QString, QString> first;
    const auto sessions = loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path());
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions.first().displayText, QString("rollout-base"));
    QCOMPARE(sessions.first().firstUserMessage, std::nullopt);
}

void SessionStoresTest::codexCacheFollowsModificationDate() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDate day(2025, 9, 20);
    const QDateTime mtime = kScanTime.addSecs(-3600);
    const QList<QByteArray> original{AgentHomeBuilder::sessionMetaLine("c1", "/w", "2025-09-20T09:00:00Z"),
                                     AgentHomeBuilder::codexUserLine({"first words"})};
    const QString file = agent.writeRollout(day, "a.jsonl", original, mtime);
    QHash<QString, CodexSessionCacheEntry> cache;
    QHash<QString, QString> first;
    QCOMPARE(loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path()).first().displayText,
             QString("first words"));

    // Same size and date: the cached session is taken without reading the file.
    agent.writeRollout(day, "a.jsonl",
                       {AgentHomeBuilder::sessionMetaLine("c1", "/w", "2025-09-20T09:00:00Z"),
                        AgentHomeBuilder::codexUserLine({"other words"})},
                       mtime);
    QCOMPARE(loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path()).first().displayText,
             QString("first words"));

    // Touched: parsed again; the first message stays the one first found for the key.
    AgentHomeBuilder::setModified(file, mtime.addSecs(60));
    const auto reparsed = loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path());
    QCOMPARE(reparsed.first().displayText, QString("other words"));
    QCOMPARE(reparsed.first().firstUserMessage, QString("first words"));
    QCOMPARE(cache.value(file).modDate, mtime.addSecs(60));
}

void SessionStoresTest::codexFallbacksAndIgnoredEntries() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    QHash<QString, CodexSessionCacheEntry> cache;
    QHash<QString, QString> first;
    QVERIFY(loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path()).isEmpty());
    QVERIFY(cache.isEmpty());

    const QDateTime mtime = kScanTime.addDays(-2);
    agent.writeRollout(QDate(2025, 1, 2), "no-meta.jsonl",
                       {AgentHomeBuilder::codexUserLine({"x"}, "assistant")}, mtime);
    agent.writeRollout(QDate(2025, 1, 2), "upper.JSONL", {AgentHomeBuilder::sessionMetaLine("u", "/w", "")});
    AgentHomeBuilder::writeFile(agent.path(".codex/sessions/.hidden/01/02/h.jsonl"),
                                AgentHomeBuilder::sessionMetaLine("h", "/w", "") + '\n');
    AgentHomeBuilder::writeFile(agent.path(".codex/sessions/2025/03/not-a-day"), "plain file");
    AgentHomeBuilder::writeFile(agent.path(".codex/sessions/2025/01/02/bad.jsonl"), "\xff\xfe\n");
    const auto sessions = loadCodexSessions({}, cache, first, kScanTime, 5, 120, home.path());
    QCOMPARE(sessions.size(), 1);
    const AgentSession& s = sessions.first();
    QCOMPARE(s.id, QString("no-meta"));
    QCOMPARE(s.displayText, QString("no-meta"));
    QCOMPARE(s.projectPath, home.path());
    QCOMPARE(s.startedAt, mtime);
    QCOMPARE(s.state, SessionState::stale);
    QCOMPARE(cache.size(), 1);
}

void SessionStoresTest::codexTimestamps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date");
    QTest::newRow("fraction") << "2025-09-20T10:00:00.123Z"
                              << QDateTime(QDate(2025, 9, 20), QTime(10, 0, 0, 123), Qt::UTC);
    QTest::newRow("no fraction") << "2025-09-20T10:00:00Z"
                                 << QDateTime(QDate(2025, 9, 20), QTime(10, 0), Qt::UTC);
    QTest::newRow("offset") << "2025-09-20T12:00:00+02:00"
                            << QDateTime(QDate(2025, 9, 20), QTime(10, 0), Qt::UTC);
    QTest::newRow("date only") << "2025-09-20" << QDateTime();
    QTest::newRow("words") << "yesterday" << QDateTime();
}

void SessionStoresTest::codexTimestamps() {
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    const auto parsed = parseCodexTimestamp(text);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

QUORVEL_TEST_GUILESS_MAIN(SessionStoresTest)

} // namespace session_stores_test

#include "test_session_stores.moc"
