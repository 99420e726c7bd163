#include "model/ShellQuoting.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/AgentCommands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace agent_commands_test {

using namespace quorvel;

// Writes a file (and its folders); executable or not.
QString
makeFile(const QString& path, bool executable,
         const QByteArray& contents = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(contents);
    file.close();
    QFile::Permissions permissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    file.setPermissions(permissions);
    return path;
}

// Runs a command line the way a terminal does and returns the words the program received.
QStringList wordsReceived(const QString& commandLine) {
    QProcess shell;
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), commandLine});
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return {QStringLiteral("<failed>"), QString::fromUtf8(shell.readAllStandardError())};
    QString out = QString::fromUtf8(shell.readAllStandardOutput());
    out.chop(1);
    return out.split(QLatin1Char('\n'));
}

class AgentCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void searchesTheFixedFoldersFirstThenHomeThenPath() {
        QTemporaryDir root;
        const QString local = root.filePath(QStringLiteral("local"));
        const QString brew = root.filePath(QStringLiteral("brew"));
        const QString onPath = root.filePath(QStringLiteral("onpath"));
        const QString home = root.filePath(QStringLiteral("home"));
        const ExecutableSearchPlaces places{
            {local, brew}, home, onPath + QStringLiteral("::") + local + QLatin1Char(':')};

        QCOMPARE(candidateExecutablePaths(Provider::claude, places),
                 (QStringList{local + "/claude", brew + "/claude", home + "/.npm-global/bin/claude",
                              home + "/.local/bin/claude", onPath + "/claude"}));
        QCOMPARE(resolveExecutablePath(Provider::claude, places), QStringLiteral("claude"));

        makeFile(onPath + "/claude", true);
        QCOMPARE(resolveExecutablePath(Provider::claude, places), onPath + "/claude");
        makeFile(brew + "/claude", true);
        QCOMPARE(resolveExecutablePath(Provider::claude, places), brew + "/claude");
        // Not executable, or a folder of that name: passed over.
        makeFile(local + "/claude", false);
        QDir().mkpath(home + "/.npm-global/bin/claude");
        QCOMPARE(resolveExecutablePath(Provider::claude, places), brew + "/claude");
        makeFile(local + "/claude", true);
        QCOMPARE(resolveExecutablePath(Provider::claude, places), local + "/claude");

        const ExecutableSearchPlaces noPath{{local}, home, std::nullopt};
        QCOMPARE(candidateExecutablePaths(Provider::claude, noPath).size(), 3);
    }

    void findsCodexInsideItsPackageFolder() {
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(codexPackageExecutablePaths(home).isEmpty());

        const QString package = home + "/.npm-global/lib/node_modules/@openai/codex";
        makeFile(package + "/codex/codex", true); // directly under the package folder: not taken
        const QString vendored = makeFile(package + "/vendor/x86_64-unknown-linux-musl/codex/codex", true);
        makeFile(package + "/vendor/aarch64/codex/codex", false);
        makeFile(package + "/bin/codex", true);
        QCOMPARE(codexPackageExecutablePaths(home), QStringList{vendored});

        const ExecutableSearchPlaces places{{}, home, QString()};
        const QStringList candidates = candidateExecutablePaths(Provider::codex, places);
        QCOMPARE(candidates.last(), vendored);
        QCOMPARE(resolveExecutablePath(Provider::codex, places), vendored);
        QVERIFY(!candidateExecutablePaths(Provider::claude, places).contains(vendored));
    }

    // The lookup is kept for the whole process, so everything that depends on it runs in this one
    // test, against a PATH of our own.
    void commandLinesKeepEveryValueOneWord() {
        for (const ExecutableSearchPlaces machine = ExecutableSearchPlaces::current();
             const QString& directory : machine.fixedDirectories) {
            if (QFileInfo::exists(directory + "/claude") || QFileInfo::exists(directory + "/codex"))
                QSKIP("an agent is installed in a fixed folder of this machine");
        }
        test::TempHome home;
        QTemporaryDir bin;
        const QString claude = makeFile(bin.filePath(QStringLiteral("claude")), true);
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        const QString claudePath = executablePath(Provider::claude);
        const QString codexPath = executablePath(Provider::codex);
        qputenv("PATH", savedPath);
        QCOMPARE(claudePath, claude);
        QCOMPARE(codexPath, QStringLiteral("codex")); // none anywhere: the bare name

        const QString hostile = QStringLiteral("it's a; rm -rf $HOME");
        QCOMPARE(wordsReceived(newSessionCommand(hostile, QStringLiteral("my tree"), true, Provider::claude)),
                 (QStringList{"-w", "my tree", "--session-id", hostile, "--dangerously-skip-permissions"}));
        QCOMPARE(wordsReceived(newSessionCommand(QStringLiteral("A1"), QString(), false, Provider::claude)),
                 (QStringList{"--session-id", "A1"}));
        QCOMPARE(
            wordsReceived(newSessionCommand(QStringLiteral("A1"), std::nullopt, false, Provider::claude)),
            (QStringList{"--session-id", "A1"}));
        QCOMPARE(wordsReceived(resumeCommand(hostile, false, Provider::claude)),
                 (QStringList{"--resume", hostile}));
        QCOMPARE(resumeCommand(QStringLiteral("x'y"), true, Provider::claude),
                 shellQuoted(claude) + QStringLiteral(" --resume 'x'\\''y' --dangerously-skip-permissions"));

        QCOMPARE(newSessionCommand(QStringLiteral("one"), QStringLiteral("tree"), true, Provider::codex),
                 QStringLiteral("'codex' --no-alt-screen --full-auto"));
        QCOMPARE(newSessionCommand(QStringLiteral("two"), std::nullopt, false, Provider::codex),
                 QStringLiteral("'codex' --no-alt-screen"));
        QCOMPARE(resumeCommand(QStringLiteral("019a b"), true, Provider::codex),
                 QStringLiteral("'codex' resume '019a b' --no-alt-screen --full-auto"));

        // Installed after the first lookup: found only after a restart.
        makeFile(bin.filePath(QStringLiteral("codex")), true);
        qputenv("PATH", QFile::encodeName(bin.path()));
        QCOMPARE(executablePath(Provider::codex), QStringLiteral("codex"));
        qputenv("PATH", savedPath);
    }
};

QUORVEL_TEST_GUILESS_MAIN(AgentCommandsTest)

} // namespace agent_commands_test

#include "test_agent_commands.moc"
