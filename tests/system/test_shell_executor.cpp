#include "support/RunTask.h"
#include "support/TestMain.h"
#include "system/ShellExecutor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace shell_executor_test {

using namespace quorvel;
using test::runTask;
using test::runTaskExpecting;

class ShellExecutorTest : public QObject {
    Q_OBJECT

private slots:
    void failuresCarryStatusAndStandardError_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        QTest::newRow("stderr kept untrimmed, stdout dropped")
            << "echo partial; echo 'bad thing' >&2; exit 3" << 3
            << "Command failed with exit code 3: bad thing\n";
        QTest::newRow("silent failure ends with colon and blank")
            << "exit 1" << 1 << "Command failed with exit code 1: ";
        QTest::newRow("invalid UTF-8 on stderr")
            << "printf '\\377\\376' >&2; exit 2" << 2 << "Command failed with exit code 2: Unknown error";
        QTest::newRow("killed by a signal") << "kill -9 $$" << 9 << "Command failed with exit code 9: ";
        QTest::newRow("nothing on stderr: stdout is the reason")
            << "echo 'nothing to commit, working tree clean'; exit 1" << 1
            << "Command failed with exit code 1: nothing to commit, working tree clean\n";
        QTest::newRow("blank stderr: stdout is the reason") << "echo 'on stdout'; echo '  ' >&2; exit 4" << 4
                                                            << "Command failed with exit code 4: on stdout\n";
    }

    void failuresCarryStatusAndStandardError() {
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(QString, description);
        const auto error = runTaskExpecting<ShellError>(ShellExecutor::run(command));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::nonZeroExit);
        QCOMPARE(error->exitStatus(), status);
        QCOMPARE(error->description(), description);
        QCOMPARE(QString::fromUtf8(error->what()), description);
    }

    void childHasItsOwnSessionAndNoTerminal() {
        // bash reports its own pid, its session and its controlling terminal ("?" for none).
        const QString answer =
            runTask(ShellExecutor::run(QStringLiteral("echo $$ $(ps -o sid= -p $$) $(ps -o tty= -p $$)")));
        const QStringList fields = answer.simplified().split(QLatin1Char(' '));
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[1], fields[0]); // the child leads a session of its own
        QVERIFY(fields[1].toLongLong() != qint64(getsid(0)));
        QCOMPARE(fields[2], QStringLiteral("?"));
    }

    void successReturnsTrimmedStandardOutput_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing line break") << "echo main"
                                             << "main";
        QTest::newRow("only white space") << "printf ' \\n\\t \\r\\n'"
                                          << "";
        QTest::newRow("inner lines kept") << "printf '\\n  a\\n\\nb  \\n\\n'"
                                          << "a\n\nb";
        QTest::newRow("stderr with status 0") << "echo warning >&2; echo fine"
                                              << "fine";
        QTest::newRow("invalid UTF-8 gives empty text") << "printf 'ok\\377'"
                                                        << "";
        QTest::newRow("valid UTF-8 decoded") << "printf 'caf\\303\\251'" << QString::fromUtf8("café");
    }

    void successReturnsTrimmedStandardOutput() {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QCOMPARE(runTask(ShellExecutor::run(command)), expected);
    }

    void largeOutputOnBothStreamsDoesNotStall() {
        // Far more than a pipe holds, on both streams at once: a runner that read one stream
        // only after the other ended would deadlock here.
        const QString command =
            QStringLiteral("for i in 1 2 3 4; do head -c 1000000 /dev/zero | tr '\\0' e >&2; "
                           "head -c 1000000 /dev/zero | tr '\\0' o; done; echo");
        const QString output = runTask(ShellExecutor::run(command));
        QCOMPARE(output.size(), 4000000);
        QVERIFY(output.startsWith(QLatin1Char('o')) && output.endsWith(QLatin1Char('o')));

        const auto error = runTaskExpecting<ShellError>(
            ShellExecutor::run(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x >&2; exit 4")));
        QVERIFY(error);
        QCOMPARE(error->errorText().size(), 3000000);
    }

    void directoryIsQuotedForTheShell() {
        QTemporaryDir root;
        const QString directory = root.path() + QStringLiteral("/it's a $(touch pwned) `touch pwned2` dir");
        QVERIFY(QDir().mkpath(directory));
        QCOMPARE(runTask(ShellExecutor::run(QStringLiteral("pwd -P"), directory)),
                 QDir(directory).canonicalPath());
        QVERIFY(!QFile::exists(root.path() + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned2")));

        // Without a directory the command runs where the application runs.
        QCOMPARE(runTask(ShellExecutor::run(QStringLiteral("pwd -P"))), QDir::current().canonicalPath());
    }

    void missingDirectoryFailsBeforeTheCommandRuns() {
        QTemporaryDir root;
        const QString marker = root.path() + QStringLiteral("/marker");
        const auto error = runTaskExpecting<ShellError>(ShellExecutor::run(
            QStringLiteral("touch ") + marker, root.path() + QStringLiteral("/does not exist")));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::nonZeroExit);
        QCOMPARE(error->exitStatus(), 1);
        QVERIFY2(error->errorText().contains(QStringLiteral("does not exist")),
                 qPrintable(error->errorText()));
        QVERIFY(!QFile::exists(marker));
    }

    void argumentListReachesTheProgramVerbatim() {
        const QStringList arguments{QStringLiteral("[%s]"), QStringLiteral("a b"),
                                    QStringLiteral("$(echo x) 'q' \"d\""), QStringLiteral("-n"),
                                    QStringLiteral("line1\nline2")};
        QCOMPARE(runTask(ShellExecutor::runProgram(QStringLiteral("printf"), arguments)),
                 QStringLiteral("[a b][$(echo x) 'q' \"d\"][-n][line1\nline2]"));

        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QUORVEL_TEST_VALUE"), QStringLiteral("it's set"));
        QCOMPARE(
            runTask(ShellExecutor::runProgram(QStringLiteral("printenv"),
                                              {QStringLiteral("QUORVEL_TEST_VALUE")}, std::nullopt, extra)),
            QStringLiteral("it's set"));
        // The rest of the environment is inherited.
        QCOMPARE(runTask(ShellExecutor::runProgram(QStringLiteral("printenv"), {QStringLiteral("HOME")},
                                                   std::nullopt, extra)),
                 qEnvironmentVariable("HOME"));

        QTemporaryDir root;
        QCOMPARE(
            runTask(ShellExecutor::runProgram(QStringLiteral("pwd"), {QStringLiteral("-P")}, root.path())),
            QDir(root.path()).canonicalPath());

        // Standard input is closed: a program that reads it ends at once instead of hanging.
        QCOMPARE(runTask(ShellExecutor::runProgram(QStringLiteral("cat"), {})), QString());

        // The bytes form keeps the output as it is.
        QCOMPARE(
            runTask(ShellExecutor::runProgramBytes(QStringLiteral("printf"), {QStringLiteral(" a\\0b \\n")})),
            QByteArray(" a\0b \n", 6));

        const auto error = runTaskExpecting<ShellError>(ShellExecutor::runProgram(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo nope >&2; exit 5")}));
        QVERIFY(error);
        QCOMPARE(error->description(), QStringLiteral("Command failed with exit code 5: nope\n"));
    }

    void programThatCannotStartGivesLaunchError() {
        const QString program = QStringLiteral("/nonexistent/quorvel-no-such-tool");
        auto error = runTaskExpecting<ShellError>(ShellExecutor::runProgram(program, {QStringLiteral("x")}));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::launchFailed);
        QCOMPARE(error->program(), program);
        QVERIFY2(error->description().startsWith(QStringLiteral("Could not start ") + program),
                 qPrintable(error->description()));

        error = runTaskExpecting<ShellError>(
            ShellExecutor::runProgram(QStringLiteral("quorvel-no-such-tool-on-path"), {}));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::launchFailed);

        QTemporaryDir root;
        error = runTaskExpecting<ShellError>(
            ShellExecutor::runProgram(QStringLiteral("true"), {}, root.path() + QStringLiteral("/gone")));
        QVERIFY(error);
        QCOMPARE(error->kind(), ShellError::Kind::launchFailed);
    }

    void callerIsNotBlockedAndAbandonedRunsFinish() {
        QTemporaryDir root;
        const QString marker = root.path() + QStringLiteral("/done");
        bool finished = false;
        QString result;
        // Capture-less: what the coroutine uses comes in as parameters, kept in its frame.
        auto caller = [](QString* out, bool* done) -> QCoro::Task<> {
            const QString command = QStringLiteral("sleep 0.2; echo done");
            const std::optional<QString> noDirectory;
            *out = co_await ShellExecutor::run(command, noDirectory);
            *done = true;
        };
        auto running = caller(&result, &finished);
        QVERIFY(!finished); // the call came back while the child runs
        {
            // A run whose caller drops its task still runs to the end; nothing kills the child.
            auto abandoned = ShellExecutor::run(QStringLiteral("sleep 0.2; touch ") + marker);
        }
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        QCOMPARE(result, QStringLiteral("done"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    }
};

QUORVEL_TEST_GUILESS_MAIN(ShellExecutorTest)

} // namespace shell_executor_test

#include "test_shell_executor.moc"
