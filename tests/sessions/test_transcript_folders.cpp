// Finding a Claude Code session's transcript folder from its project path, against folders laid out
// as the agent lays them out (the folder names below are written out by hand, not computed).
#include "sessions/ClaudeSessionStore.h"
#include "sessions/ClaudeTranscriptFolder.h"
#include "sessions/SessionTitles.h"
#include "sessions/TranscriptAnalyzer.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace transcript_folders_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempHome;

const QDateTime kRefreshTime = QDateTime(QDate(2025, 9, 20), QTime(12, 0), Qt::UTC);
const QString kSession = QStringLiteral("3f2a9c1e-8d4b-4e6a-9b1f-2c7d5e8a0b13");

// A transcript as the agent writes one: the user's prompt, then the agent's answer.
QList<QByteArray> transcriptLines(const QString& cwd, const QString& prompt) {
    const QByteArray dir = cwd.toUtf8();
    const QByteArray id = kSession.toUtf8();
    return {
        R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":")" + dir +
            R"(","sessionId":")" + id +
            R"(","version":"1.0.98","gitBranch":"main","type":"user","message":{"role":"user","content":")" +
            prompt.toUtf8() +
            R"("},"uuid":"7a1c0f8e-1111-4c2b-9a3d-5e6f7a8b9c0d","timestamp":"2025-09-20T11:50:00.000Z"})",
        R"({"parentUuid":"7a1c0f8e-1111-4c2b-9a3d-5e6f7a8b9c0d","isSidechain":false,"userType":"external","cwd":")" +
            dir + R"(","sessionId":")" + id +
            R"(","version":"1.0.98","gitBranch":"main","message":{"id":"msg_01","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":"Renamed the module and the tests pass."}],"stop_reason":"end_turn","usage":{"input_tokens":12,"output_tokens":9}},"type":"assistant","uuid":"9b2d1e0f-2222-4d3c-8b4e-6f7a8b9c0d1e","timestamp":"2025-09-20T11:51:00.000Z"})",
    };
}

QString repeated(const QString& piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace transcript_folders_test

// Opened again for moc, which misreads the raw strings above and would lose the namespace.
namespace transcript_folders_test {

class TranscriptFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheAgentsFolder_data();
    void findsTheAgentsFolder();
    void longPathsNeedTheSessionInTheFolder();
    void unusableIdentifiersHaveNoFolder();
    void hookTranscriptPathsAreChecked();
};

void TranscriptFoldersTest::findsTheAgentsFolder_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("folder");

    QTest::newRow("plain letters") << "/home/ana/src/plain"
                                   << "-home-ana-src-plain";
    QTest::newRow("dots") << "/home/ana/src/github.com/acme/web.app"
                          << "-home-ana-src-github-com-acme-web-app";
    QTest::newRow("underscore") << "/home/ana/work/my_project"
                                << "-home-ana-work-my-project";
    QTest::newRow("dotted user, space") << "/home/john.doe/My Projects/app"
                                        << "-home-john-doe-My-Projects-app";
    QTest::newRow("plus") << "/home/ana/c++/lib+x"
                          << "-home-ana-c---lib-x";
    QTest::newRow("brackets") << "/home/ana/[tmp] (copy)/x{1}"
                              << "-home-ana--tmp---copy--x-1-";
    QTest::newRow("accented letter") << QString::fromUtf8("/home/ana/projets/café")
                                     << "-home-ana-projets-caf-";
    // One character outside the basic plane is two UTF-16 code units, so two dashes.
    QTest::newRow("astral character") << QString::fromUtf8("/home/ana/🚀/x") << "-home-ana----x";
    QTest::newRow("hidden folder") << "/home/ana/.config/tool"
                                   << "-home-ana--config-tool";

    // Exactly 200 characters: kept whole, no hash.
    const QString at200 = QStringLiteral("/home/ana/") + QString(190, QLatin1Char('a'));
    QTest::newRow("200 characters") << at200 << "-home-ana-" + QString(190, QLatin1Char('a'));

    // Past 200: the first 200, "-" and the agent's hash of the path.
    const QString deep =
        QStringLiteral("/home/ana/monorepo") + repeated(QStringLiteral("/packages.core"), 16);
    const QString deepName =
        QStringLiteral("-home-ana-monorepo") + repeated(QStringLiteral("-packages-core"), 16);
    QVERIFY(deep.size() > 200);
    QTest::newRow("deep monorepo path") << deep << deepName.left(200) + QStringLiteral("-1x7k2qb");
}

void TranscriptFoldersTest::findsTheAgentsFolder() {
    QFETCH(QString, project);
    QFETCH(QString, folder);
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QString folderPath = home.path() + QStringLiteral("/.claude/projects/") + folder;
    const QString transcript = folderPath + QLatin1Char('/') + kSession + QStringLiteral(".jsonl");
    AgentHomeBuilder::writeFile(
        transcript, transcriptLines(project, QStringLiteral("Rename the module")).join('\n') + '\n');
    const QDateTime written = kRefreshTime.addSecs(-60);
    AgentHomeBuilder::setModified(transcript, written);
    AgentHomeBuilder::writeFile(folderPath + QLatin1Char('/') + kSession +
                                    QStringLiteral("/session-memory/summary.md"),
                                "# Module rename\n");
    // A neighbour under the old rule (dots kept) must not be taken for it.
    if (project.contains(QLatin1Char('.')) && project.size() <= 200) {
        QString oldRule = project;
        oldRule.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
        AgentHomeBuilder::writeFile(home.path() + "/.claude/projects/" + oldRule + "/" + kSession + ".jsonl",
                                    transcriptLines(project, QStringLiteral("wrong folder")).join('\n') +
                                        '\n');
    }
    agent.addPrompt(kSession, project, QStringLiteral("Rename the module"), kRefreshTime.addSecs(-600));

    QCOMPARE(claudeTranscriptFolder(kSession, project, home.path()), std::optional(folderPath));
    QCOMPARE(claudeTranscriptFile(kSession, project, home.path()), std::optional(transcript));

    // Every reader finds it: the titles, the last activity, the Stop verdict.
    QHash<QString, QString> firstMessages;
    QHash<QString, QString> titles;
    const QList<AgentSession> sessions =
        loadClaudeSessions({}, firstMessages, titles, kRefreshTime, 5.0, 120.0, home.path());
    QCOMPARE(sessions.size(), 1);
    const AgentSession& session = sessions.first();
    QCOMPARE(session.firstUserMessage, QStringLiteral("Rename the module"));
    QCOMPARE(session.sessionMemoryTitle, QStringLiteral("Module rename"));
    QCOMPARE(session.lastActive, written);
    QCOMPARE(session.state, SessionState::running);
    QCOMPARE(sessionTranscriptPath(session, home.path()), std::optional(transcript));
    const auto verdict = TranscriptAnalyzer::analyzeTranscript(*sessionTranscriptPath(session, home.path()));
    QVERIFY(verdict);
    QCOMPARE(verdict->outcome, TranscriptOutcome::taskCompleted);
    QCOMPARE(verdict->message, QStringLiteral("Renamed the module and the tests pass."));
}

void TranscriptFoldersTest::longPathsNeedTheSessionInTheFolder() {
    TempHome home;
    const QString project = QStringLiteral("/srv/") + repeated(QStringLiteral("deep_folder/"), 20) + "app";
    const QString prefix = QStringLiteral("-srv-") + repeated(QStringLiteral("deep-folder-"), 20);
    QVERIFY(project.size() > 200);
    const QString projects = home.path() + QStringLiteral("/.claude/projects/");
    // Two versions of the agent hashed the path differently; only one folder holds the session.
    const QString older = projects + prefix.left(200) + QStringLiteral("-a1b2c3");
    const QString newer = projects + prefix.left(200) + QStringLiteral("-9zz8yy");
    AgentHomeBuilder::writeFile(older + QStringLiteral("/other-session.jsonl"), "{}\n");
    AgentHomeBuilder::writeFile(newer + QLatin1Char('/') + kSession + QStringLiteral(".jsonl"), "{}\n");
    // A name of another project that shares the first 200 characters but not the dash after them.
    AgentHomeBuilder::writeFile(projects + prefix.left(200) + QStringLiteral("x-1/") + kSession + ".jsonl",
                                "{}\n");

    QCOMPARE(claudeTranscriptFolder(kSession, project, home.path()), std::optional(newer));
    QCOMPARE(claudeTranscriptFolder(QStringLiteral("other-session"), project, home.path()),
             std::optional(older));
    // No folder holds it (yet): no transcript, rather than a guess.
    QCOMPARE(claudeTranscriptFolder(QStringLiteral("not-started"), project, home.path()), std::nullopt);

    // A session whose transcript appears after a refresh is found by the next one.
    AgentHomeBuilder agent(home.path());
    agent.addPrompt(QStringLiteral("late"), project, QStringLiteral("prompt"), kRefreshTime.addSecs(-600));
    ClaudeStoreCache cache;
    QHash<QString, QString> firstMessages;
    QHash<QString, QString> titles;
    auto refresh = [&] {
        return loadClaudeSessions({}, firstMessages, titles, kRefreshTime, 5.0, 120.0, home.path(), &cache);
    };
    QCOMPARE(refresh().first().firstUserMessage, std::nullopt);
    AgentHomeBuilder::writeFile(older + QStringLiteral("/late.jsonl"),
                                transcriptLines(project, QStringLiteral("Arrived later")).join('\n') + '\n');
    QCOMPARE(refresh().first().firstUserMessage, QStringLiteral("Arrived later"));
}

void TranscriptFoldersTest::unusableIdentifiersHaveNoFolder() {
    const QString home = QStringLiteral("/home/ana");
    for (const QString& id : {QStringLiteral("../../.ssh/config"), QStringLiteral("a/b"),
                              QStringLiteral(".."), QStringLiteral("")}) {
        QCOMPARE(claudeTranscriptFolder(id, QStringLiteral("/work/app"), home), std::nullopt);
    }
    QCOMPARE(claudeTranscriptFolder(QStringLiteral("6c1e"), QString(), home), std::nullopt);
    // A project of dots only names an ordinary folder of dashes, never "." or "..".
    QCOMPARE(claudeTranscriptFolder(QStringLiteral("6c1e"), QStringLiteral(".."), home),
             std::optional(QStringLiteral("/home/ana/.claude/projects/--")));

    AgentSession codex;
    codex.provider = Provider::codex;
    QCOMPARE(sessionTranscriptPath(codex, home), std::optional(QStringLiteral("/home/ana/.codex/sessions")));
    codex.rolloutFilePath = QStringLiteral("/home/ana/.codex/sessions/2025/01/02/rollout-019a.jsonl");
    QCOMPARE(sessionTranscriptPath(codex, home), codex.rolloutFilePath);
}

void TranscriptFoldersTest::hookTranscriptPathsAreChecked() {
    TempHome home;
    const QString projects = home.path() + QStringLiteral("/.claude/projects");
    const QString good =
        projects + QStringLiteral("/-home-ana-web-app/") + kSession + QStringLiteral(".jsonl");
    AgentHomeBuilder::writeFile(good, "{}\n");
    const QString outside = home.path() + QStringLiteral("/secret.jsonl");
    AgentHomeBuilder::writeFile(outside, "{}\n");
    const QString link = projects + QStringLiteral("/-home-ana-web-app/link.jsonl");
    QVERIFY(QFile::link(outside, link));
    const QString fifo = projects + QStringLiteral("/-home-ana-web-app/fifo.jsonl");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(projects + QStringLiteral("/-home-ana-web-app/folder.jsonl"));

    QCOMPARE(checkedClaudeTranscriptPath(good, home.path()), std::optional(good));
    QCOMPARE(checkedClaudeTranscriptPath(projects +
                                             QStringLiteral("/-home-ana-web-app/../-home-ana-web-app/") +
                                             kSession + QStringLiteral(".jsonl"),
                                         home.path()),
             std::optional(good));
    for (const QString& refused :
         {outside, link, fifo, projects + QStringLiteral("/-home-ana-web-app/folder.jsonl"),
          projects + QStringLiteral("/-home-ana-web-app/missing.jsonl"),
          projects + QStringLiteral("/-home-ana-web-app/../../secret.jsonl"),
          QStringLiteral("relative/x.jsonl"), QString()}) {
        QCOMPARE(checkedClaudeTranscriptPath(refused, home.path()), std::nullopt);
    }
}

QUORVEL_TEST_GUILESS_MAIN(TranscriptFoldersTest)

} // namespace transcript_folders_test

#include "test_transcript_folders.moc"
