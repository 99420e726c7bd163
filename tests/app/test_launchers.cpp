#include "app/MenuBarViewModel.h"
#include "app/SystemTerminal.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "terminal/Pty.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace launchers_test {

using namespace quorvel;
using namespace quorvel::test;

// Records the addresses handed to the desktop instead of opening a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls.append(url); }
};

// Sessions resumed, projects run and tools opened outside the app, for real: a fake terminal
// emulator ($TERMINAL) runs the script it is given, and fake agent and tool executables on the
// PATH record the folder they run in and their arguments.
class LaunchersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_record;
    QString m_shellRecord; // what the login shell left after a command recorded
    QString m_hostile;     // a folder name the shell must not interpret
    std::unique_ptr<MenuBarViewModel> m_model;
    QByteArray m_savedPath;

    void writeExecutable(const QString& path, const QByteArray& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // What the fake programs recorded: one block per run, "program", "dir=…" and "arg=…" lines.
    QStringList recorded() const { return recordedIn(m_record); }

    static QStringList recordedIn(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        m_bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        m_record = m_dir.filePath(QStringLiteral("record.txt"));
        // The record appears whole, in one rename, so a reader never sees half of it.
        const QByteArray recorder =
            "#!/bin/bash\n{ printf 'program=%s\\n' \"$(basename \"$0\")\"; "
            "printf 'dir=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } "
            "> \"$QUORVEL_TEST_RECORD.$$\" && mv -f \"$QUORVEL_TEST_RECORD.$$\" \"$QUORVEL_TEST_RECORD\"\n";
        for (const char* name : {"claude", "codex", "npm", "fake-git-tool"})
            writeExecutable(m_bin + QLatin1Char('/') + QLatin1String(name), recorder);
        // The emulator runs the script as a real one would: "-e <script>".
        // The user's login shell records where it was started, under its own record.
        m_shellRecord = m_dir.filePath(QStringLiteral("shell.txt"));
        writeExecutable(
            m_bin + QStringLiteral("/fake-shell"),
            "#!/bin/bash\n{ printf 'dir=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; "
            "done; } > \"$QUORVEL_TEST_SHELL_RECORD.$$\" && mv -f \"$QUORVEL_TEST_SHELL_RECORD.$$\" "
            "\"$QUORVEL_TEST_SHELL_RECORD\"\n");
        qputenv("SHELL", (m_bin + QStringLiteral("/fake-shell")).toUtf8());
        qputenv("QUORVEL_TEST_SHELL_RECORD", m_shellRecord.toUtf8());
        writeExecutable(m_bin + QStringLiteral("/fake-terminal"),
                        "#!/bin/bash\n[ \"$1\" = \"-e\" ] || exit 64\nshift\nexec \"$@\"\n");
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", (m_bin + QLatin1Char(':')).toUtf8() + m_savedPath);
        qputenv("TERMINAL", "fake-terminal");
        qputenv("QUORVEL_TEST_RECORD", m_record.toUtf8());
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

        m_hostile = m_dir.filePath(QStringLiteral("it's a \"dir\" $(touch pwned) `touch pwned2`"));
        QVERIFY(QDir().mkpath(m_hostile));
        m_model = std::make_unique<MenuBarViewModel>();
    }

    void init() {
        QFile::remove(m_record);
        QFile::remove(m_shellRecord);
        m_model->settings()->setResumeInBoard(false);
        m_model->settings()->setSkipPermissions(false);
        m_model->settings()->setProviderMode(ProviderMode::both);
        m_model->settings()->setProviderFilter(Provider::claude);
        m_model->launcher()->setRunError(std::nullopt);
        m_model->launcher()->setToolLaunchError(std::nullopt);
    }

    void cleanupTestCase() {
        m_model.reset();
        qputenv("PATH", m_savedPath);
        // Nothing in any folder name or value was run by a shell.
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(m_hostile + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(m_hostile + QStringLiteral("/pwned2")));
    }

    void resumingInTheBoardOnlyMarksTheSession() {
        m_model->settings()->setResumeInBoard(true);
        AgentSession session;
        session.id = QStringLiteral("X1");
        session.provider = Provider::codex;
        session.projectPath = m_hostile;
        m_model->resumeSession(session);
        QCOMPARE(m_model->pendingResumeSessionID(), QStringLiteral("codex:X1"));
        QTest::qWait(200);
        QVERIFY(recorded().isEmpty());
    }

    void resumeRunsTheAgentInTheSessionFolder_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("useWorkingDirectory");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("claude in the project") << "0b1e7c2d-aaaa" << int(Provider::claude) << false << false
                                               << QStringList{"--resume", "0b1e7c2d-aaaa"};
        QTest::newRow("codex in its working directory, skipping prompts")
            << "c0dex-1" << int(Provider::codex) << true << true
            << QStringList{"resume", "c0dex-1", "--no-alt-screen", "--full-auto"};
        QTest::newRow("an identifier with a space and a quote stays one argument")
            << "ab c'd $(x)" << int(Provider::claude) << false << false
            << QStringList{"--resume", "ab c'd $(x)"};
    }

    void resumeRunsTheAgentInTheSessionFolder() {
        QFETCH(QString, id);
        QFETCH(int, provider);
        QFETCH(bool, skip);
        QFETCH(bool, useWorkingDirectory);
        QFETCH(QStringList, arguments);
        m_model->settings()->setSkipPermissions(skip);
        AgentSession session;
        session.id = id;
        session.provider = Provider(provider);
        session.projectPath = m_dir.path();
        if (useWorkingDirectory)
            session.workingDirectory = m_hostile;
        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& l) { lines << l; });
        m_model->resumeSession(session);
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 10000);
        setDebugLineObserver(previous);

        QStringList expected{QStringLiteral("program=") +
                                 (provider == int(Provider::codex) ? "codex" : "claude"),
                             QStringLiteral("dir=") + (useWorkingDirectory ? m_hostile : m_dir.path())};
        for (const QString& a : arguments)
            expected << QStringLiteral("arg=") + a;
        QCOMPARE(recorded(), expected);
        QVERIFY(lines.contains(QStringLiteral("[Resume] isSessionProcessRunning = false")));
        // Once the agent ends, the window keeps a login shell in the session's folder.
        QTRY_VERIFY_WITH_TIMEOUT(!recordedIn(m_shellRecord).isEmpty(), 10000);
        QCOMPARE(recordedIn(m_shellRecord),
                 (QStringList{"dir=" + (useWorkingDirectory ? m_hostile : m_dir.path()), "arg=-l"}));
        // The script removed itself; its folder is private.
        const auto folder = SystemTerminal::scriptFolder();
        QVERIFY(folder);
        QTRY_COMPARE(QDir(*folder).entryList(QDir::Files), QStringList());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void onlyAnAgentOfTheSessionCountsAsRunning() {
        const QString id = QStringLiteral("f00d-") + QString::number(QCoreApplication::applicationPid());
        // Processes that only mention the identifier: a follower of its transcript, a shell with
        // the identifier as an argument.
        const QString transcript = m_dir.filePath(id + QStringLiteral(".jsonl"));
        QFile(transcript).open(QIODevice::WriteOnly);
        QProcess follower;
        follower.start(QStringLiteral("tail"), {QStringLiteral("-f"), transcript});
        QProcess shell;
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("sleep 30; :"), id});
        QVERIFY(follower.waitForStarted() && shell.waitForStarted());
        QVERIFY(!*awaitTask(m_model->launcher()->isSessionProcessRunning(id)).value);

        // An agent process resuming the session.
        QProcess agent;
        agent.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec -a claude bash -c 'sleep 30; :' claude --resume \"$0\""), id});
        QVERIFY(agent.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(*awaitTask(m_model->launcher()->isSessionProcessRunning(id)).value, 10000);
        QVERIFY(
            !*awaitTask(m_model->launcher()->isSessionProcessRunning(id + QStringLiteral("-gone"))).value);
        for (QProcess* process : {&follower, &shell, &agent}) {
            process->kill();
            process->waitForFinished();
        }
        // Outside the identifier pattern: never looked for, and logged on one line whatever it holds.
        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& l) { lines << l; });
        QVERIFY(!*awaitTask(m_model->launcher()->isSessionProcessRunning(QStringLiteral("."))).value);
        QVERIFY(!*awaitTask(m_model->launcher()->isSessionProcessRunning(
                                QStringLiteral("x\n[Resume] pgrep found: 4242\r\n")))
                      .value);
        setDebugLineObserver(previous);
        QCOMPARE(lines, (QStringList{"[Resume] Invalid session ID format, rejecting: .",
                                     "[Resume] Invalid session ID format, rejecting: "
                                     "x\\n[Resume] pgrep found: 4242\\r\\n"}));
    }

    void worktreeLaunch_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("launches");
        QTest::newRow("claude gets the worktree") << "feature auth's" << int(Provider::claude) << true;
        QTest::newRow("codex takes no worktree") << "feature" << int(Provider::codex) << true;
        QTest::newRow("a name with a slash") << "team/feature" << int(Provider::claude) << true;
        QTest::newRow("an option-like name is refused") << "--exec=x" << int(Provider::claude) << false;
        QTest::newRow("an empty name does nothing") << "" << int(Provider::claude) << false;
    }

    void worktreeLaunch() {
        QFETCH(QString, name);
        QFETCH(int, provider);
        QFETCH(bool, launches);
        m_model->settings()->setProviderFilter(Provider(provider));
        const auto error = m_model->launcher()->launchWorktreeSession(name, m_hostile);
        if (!launches) {
            QCOMPARE(error.has_value(), !name.isEmpty());
            QTest::qWait(200);
            QVERIFY(recorded().isEmpty());
            return;
        }
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_VERIFY_WITH_TIMEOUT(recorded().size() >= 3, 10000);
        const QStringList lines = recorded();
        QCOMPARE(lines.at(1), QStringLiteral("dir=") + m_hostile);
        if (provider == int(Provider::codex)) {
            QCOMPARE(lines.mid(2), QStringList{"arg=--no-alt-screen"});
        } else {
            QCOMPARE(lines.mid(2, 3), (QStringList{"arg=-w", "arg=" + name, "arg=--session-id"}));
            QVERIFY(QUuid::fromString(lines.value(5).mid(4)).isNull() == false);
        }
    }

    void runPresetsRunInATerminalWindow() {
        m_model->settings()->setRunToolPreset(RunToolPreset::web);
        m_model->launcher()->runProject(m_hostile);
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 10000);
        QCOMPARE(recorded(), (QStringList{"program=npm", "dir=" + m_hostile, "arg=run", "arg=dev"}));
        QVERIFY(!m_model->launcher()->runError());
        QTRY_VERIFY_WITH_TIMEOUT(!recordedIn(m_shellRecord).isEmpty(), 10000);

        // A command that fails leaves the window open on a shell in the folder too.
        QFile::remove(m_shellRecord);
        QVERIFY(!m_model->launcher()->runInTerminal(QStringLiteral("no-such-command-anywhere"), m_hostile));
        QTRY_VERIFY_WITH_TIMEOUT(!recordedIn(m_shellRecord).isEmpty(), 10000);
        QCOMPARE(recordedIn(m_shellRecord), (QStringList{"dir=" + m_hostile, "arg=-l"}));

        m_model->settings()->setRunToolPreset(RunToolPreset::xcode);
        m_model->launcher()->runProject(m_hostile);
        QVERIFY(m_model->launcher()->runError().value_or(QString()).contains(
            QStringLiteral("Xcode is not available on Linux")));
    }

    // Ctrl+C in the window stops the running command, not the window: the shell follows in the
    // folder, as after a command that ended by itself.
    void anInterruptStopsTheCommandAndKeepsTheWindow() {
        QString error;
        const auto script = SystemTerminal::writeScript(
            SystemTerminal::scriptFileName(QStringLiteral("quorvel-run-"), QStringLiteral("interrupt")),
            m_hostile, QStringLiteral("echo started; sleep 30; echo not-interrupted"), &error);
        QVERIFY2(script, qPrintable(error));
        Pty terminal; // what a terminal window gives the script: a pseudo-terminal of its own
        QByteArray output;
        terminal.onOutput = [&output](const char* data, qsizetype length) { output.append(data, length); };
        QVERIFY(terminal.start(*script, {}, QProcess::systemEnvironment(), QString(), 80, 24));
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("started"), 10000);
        QTest::qWait(300); // the command is under way
        terminal.write(QByteArray("\x03"));
        QTRY_VERIFY_WITH_TIMEOUT(!recordedIn(m_shellRecord).isEmpty(), 10000);
        QCOMPARE(recordedIn(m_shellRecord), (QStringList{"dir=" + m_hostile, "arg=-l"}));
        QVERIFY(!output.contains("not-interrupted"));
    }

    void withoutATerminalTheFailureIsReported() {
        qputenv("TERMINAL", "no-such-terminal-program");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", m_bin.toUtf8());
        m_model->settings()->setRunToolPreset(RunToolPreset::rust);
        m_model->launcher()->runProject(m_dir.path());
        qputenv("PATH", path);
        qputenv("TERMINAL", "fake-terminal");
        QVERIFY(m_model->launcher()->runError().value_or(QString()).contains(
            QStringLiteral("No terminal emulator")));
        const auto folder = SystemTerminal::scriptFolder();
        QCOMPARE(QDir(*folder).entryList(QDir::Files), QStringList()); // no script left behind
    }

    void toolsOpenTheFolderOrSayWhatIsMissing() {
        m_model->settings()->setGitToolName(QStringLiteral("Fake"));
        m_model->settings()->setGitToolPath(m_bin + QStringLiteral("/fake-git-tool"));
        m_model->launcher()->openInGitTool(m_hostile);
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty(), 10000);
        QCOMPARE(recorded(), (QStringList{"program=fake-git-tool", "dir=" + m_hostile, "arg=" + m_hostile}));
        QVERIFY(!m_model->launcher()->toolLaunchError());

        m_model->settings()->setBuildToolPath(QStringLiteral("/nonexistent/code"));
        m_model->launcher()->openProjectInBuildTool(m_hostile);
        QCOMPARE(m_model->launcher()->toolLaunchError(),
                 QStringLiteral(
                     "VS Code was not found at /nonexistent/code. Choose the application in Settings."));
    }

    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://github.com/octo/app/issues/42" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("plain http") << "http://example.com/" << false;
        QTest::newRow("user name and password") << "https://me:secret@github.com/octo/app" << false;
        QTest::newRow("loopback by name") << "http://localhost.example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("not an address") << "not a url" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }

    void onlyWebAddressesAreOpened() {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "handle");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "handle");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "handle");
        QCOMPARE(m_model->launcher()->openURLString(text), opened);
        QCOMPARE(recorder.urls.size(), opened ? 1 : 0);
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
};

QUORVEL_TEST_MAIN(LaunchersTest)

} // namespace launchers_test

#include "test_launchers.moc"
