#include "support/TestMain.h"
#include "system/AgentProcesses.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace agent_processes_test {

using namespace quorvel;

// Which command lines count as an agent working on a session.
class AgentProcessesTest : public QObject {
    Q_OBJECT

private slots:
    void matching_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("matches");
        const QString id = QStringLiteral("0b1e7c2d-1111");
        QTest::newRow("claude resuming it") << QStringList{"claude", "--resume", id} << true;
        QTest::newRow("claude by its full path")
            << QStringList{"/home/u/.local/bin/claude", "-r", id} << true;
        QTest::newRow("claude started with the identifier")
            << QStringList{"claude", "--session-id", id, "--dangerously-skip-permissions"} << true;
        QTest::newRow("the joined resume option") << QStringList{"claude", "--resume=" + id} << true;
        QTest::newRow("codex resuming it") << QStringList{"/usr/local/bin/codex", "resume", id} << true;
        QTest::newRow("claude under node")
            << QStringList{"node", "/usr/lib/node_modules/.bin/claude", "--resume", id} << true;
        QTest::newRow("codex under node")
            << QStringList{"/usr/bin/node", "/opt/bin/codex", "resume", id} << true;
        QTest::newRow("another session") << QStringList{"claude", "--resume", id + "-2"} << false;
        QTest::newRow("the identifier inside a word") << QStringList{"claude", "--resume", "x" + id} << false;
        QTest::newRow("a follower of the transcript")
            << QStringList{"tail", "-f", "/home/u/.claude/projects/p/" + id + ".jsonl"} << false;
        QTest::newRow("a search for it") << QStringList{"grep", "-r", id, "/home/u/.claude"} << false;
        QTest::newRow("a shell running the agent")
            << QStringList{"bash", "-c", "claude --resume " + id} << false;
        QTest::newRow("a shell given the identifier") << QStringList{"bash", "-c", "sleep 30", id} << false;
        QTest::newRow("an editor of a file named claude") << QStringList{"vim", "claude", id} << false;
        QTest::newRow("a program named like the agent") << QStringList{"claude-monitor", id} << false;
        QTest::newRow("the agent name as the identifier") << QStringList{"claude"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }

    void matching() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, matches);
        QCOMPARE(isAgentProcessFor(arguments, QStringLiteral("0b1e7c2d-1111")), matches);
    }

    void anEmptyIdentifierMatchesNothing() {
        QVERIFY(!isAgentProcessFor({QStringLiteral("claude"), QString()}, QString()));
    }

    // The live table holds this very process, argument for argument.
    void thisUsersProcessesAreRead() {
        // A child of ours whose command line no other process has.
        const QString seconds = QStringLiteral("%1.5").arg(QCoreApplication::applicationPid());
        QProcess child;
        child.start(QStringLiteral("sleep"), {seconds});
        QVERIFY(child.waitForStarted());
        const QList<QStringList> processes = userProcessArguments();
        child.kill();
        child.waitForFinished();
        const bool found = std::any_of(processes.begin(), processes.end(), [&](const QStringList& arguments) {
            return arguments.size() == 2 && arguments.first().endsWith(QLatin1String("sleep")) &&
                   arguments.last() == seconds;
        });
        QVERIFY(found);
    }
};

QUORVEL_TEST_GUILESS_MAIN(AgentProcessesTest)

} // namespace agent_processes_test

#include "test_agent_processes.moc"
