// The hook helper script run for real by /usr/bin/python3, in both agents' forms.
#include "model/HookEvent.h"
#include "sessions/HookHelperScript.h"
#include "sessions/HooksManager.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace hook_helper_script_test {

using namespace quorvel;

struct Run {
    int exitCode = -1;
    QByteArray err;
};

QProcessEnvironment environmentWith(const QMap<QString, QString>& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("CLAUDE_SESSION_ID");
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

void startHelper(QProcess& process, const HooksManager& hooks, const QStringList& args,
                 const QString& workingDir, const QMap<QString, QString>& env = {}) {
    process.setProcessEnvironment(environmentWith(env));
    process.setWorkingDirectory(workingDir);
    process.start("/usr/bin/python3", QStringList{hooks.hookHelperPath()} + args);
}

Run runHelper(const HooksManager& hooks, const QStringList& args, const QByteArray& stdinText,
              const QString& workingDir, const QMap<QString, QString>& env = {}) {
    QProcess process;
    startHelper(process, hooks, args, workingDir, env);
    if (!process.waitForStarted(10000))
        return {};
    process.write(stdinText);
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

QList<QByteArray> eventLines(const HooksManager& hooks) {
    QFile file(hooks.eventsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Keys of one written line in the order they were written.
QStringList keyOrder(const QByteArray& line) {
    QStringList keys;
    const QRegularExpression key("\"(event|provider|session_id|cwd|timestamp)\": ");
    for (auto it = key.globalMatch(QString::fromUtf8(line)); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

QJsonObject onlyRecord(const HooksManager& hooks) {
    const QList<QByteArray> lines = eventLines(hooks);
    if (lines.size() != 1) {
        qWarning() << "expected one line, got" << lines;
        return {};
    }
    return QJsonDocument::fromJson(lines.first()).object();
}

// A stand-in for the user's earlier notify command: writes its arguments to a file.
QString writeRecorder(const test::TempHome& home) {
    return home.write("bin/recorder.py", "import json, sys\n"
                                         "with open(sys.argv[1], 'a') as f:\n"
                                         "    f.write(json.dumps(sys.argv[2:]) + '\\n')\n");
}

class HookHelperScriptTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists("/usr/bin/python3"), "the hook helper needs /usr/bin/python3");
    }

    void scriptHasItsFixedParts() {
        test::TempHome home;
        HooksManager hooks;
        const QByteArray script = home.read(".vestrel/ingest_hook_event.py");
        QVERIFY(script.startsWith("#!/usr/bin/env python3\n"));
        QVERIFY(script.contains("EVENTS_PATH = \"" + hooks.eventsPath().toUtf8() + "\""));
        QVERIFY(
            script.contains("CODEX_NOTIFY_BACKUP_PATH = \"" + hooks.codexNotifyBackupPath().toUtf8() + "\""));
        QVERIFY(script.contains("CODEX_NOTIFY_ARGUMENT = \"--vestrel-codex-notify\""));
        // Default mode of a new file: never made executable.
        QVERIFY(!(QFile::permissions(hooks.hookHelperPath()) & QFileDevice::ExeOwner));
    }

    void claudeEvents_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("stdinText");
        QTest::addColumn<QString>("envSessionId"); // empty: unset
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("cwd"); // "@cwd": the script's own working directory

        QTest::newRow("payload names the event and id")
            << QStringList{"claude", "stop", "", "/work/p"}
            << QByteArray(R"({"hook_event_name": "Stop", "session_id": "abc-1"})") << ""
            << "stop"
            << "abc-1"
            << "/work/p";
        QTest::newRow("payload event wins over argument") << QStringList{"claude", "notification", "s1", "/p"}
                                                          << QByteArray(R"({"hookEventName": "Stop"})") << ""
                                                          << "stop"
                                                          << "s1"
                                                          << "/p";
        QTest::newRow("environment id before payload id")
            << QStringList{"claude", "session_start", "", "/p"}
            << QByteArray(R"({"session_id": "from-payload"})") << "from-env"
            << "session_start"
            << "from-env"
            << "/p";
        QTest::newRow("argument id before environment")
            << QStringList{"claude", "stop", "arg-id", "/p"} << QByteArray() << "from-env"
            << "stop"
            << "arg-id"
            << "/p";
        QTest::newRow("nested payload paths")
            << QStringList{"claude", "notification"}
            << QByteArray(R"({"payload": {"sessionId": "nested", "workspace": {"current_dir": "/deep"}}})")
            << ""
            << "notification"
            << "nested"
            << "/deep";
        QTest::newRow("numeric id and empty values skipped")
            << QStringList{"claude", "stop", ""}
            << QByteArray(R"({"session_id": "", "sessionId": 42, "cwd": null})") << ""
            << "stop"
            << "42"
            << "@cwd";
        QTest::newRow("stdin not json") << QStringList{"claude", "Stop", "x"} << QByteArray("not json") << ""
                                        << "stop"
                                        << "x"
                                        << "@cwd";
        QTest::newRow("only the provider") << QStringList{"claude"} << QByteArray() << ""
                                           << ""
                                           << ""
                                           << "@cwd";
        QTest::newRow("other first argument is the provider")
            << QStringList{"someagent", "UserPromptSubmit", "u1", "/p"} << QByteArray() << ""
            << "user_prompt_submit"
            << "u1"
            << "/p";
    }
    void claudeEvents() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, stdinText);
        QFETCH(QString, envSessionId);
        QFETCH(QString, event);
        QFETCH(QString, sessionId);
        QFETCH(QString, cwd);
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        QMap<QString, QString> env;
        if (!envSessionId.isEmpty())
            env.insert("CLAUDE_SESSION_ID", envSessionId);
        const Run run = runHelper(hooks, args, stdinText, workDir.path(), env);
        QVERIFY2(run.exitCode == 0, run.err.constData());

        const QList<QByteArray> lines = eventLines(hooks);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(keyOrder(lines.first()),
                 (QStringList{"event", "provider", "session_id", "cwd", "timestamp"}));
        const QJsonObject record = QJsonDocument::fromJson(lines.first()).object();
        QCOMPARE(record.value("event").toString(), event);
        QCOMPARE(record.value("provider").toString(), args.first());
        QCOMPARE(record.value("session_id").toString(), sessionId);
        QCOMPARE(record.value("cwd").toString(), cwd == "@cwd" ? QDir(workDir.path()).canonicalPath() : cwd);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(record.value("timestamp").isDouble());
        QVERIFY(qAbs(record.value("timestamp").toInteger() - now) <= 5);
    }

    // Claude hands its own transcript file to every hook; it is kept beside the event.
    void claudeTranscriptPathIsRecorded() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        const QByteArray payload =
            R"({"session_id":"7c0e4b1a-52d4-4c59-9a43-0f0c2d7e9b11",)"
            R"("transcript_path":"/home/ana/.claude/projects/-home-ana-src-web-app/7c0e4b1a-52d4-4c59-9a43-0f0c2d7e9b11.jsonl",)"
            R"("cwd":"/home/ana/src/web.app","permission_mode":"default","hook_event_name":"Stop","stop_hook_active":false})";
        QCOMPARE(runHelper(hooks, {"claude", "stop"}, payload, workDir.path()).exitCode, 0);
        const QJsonObject record = onlyRecord(hooks);
        QCOMPARE(record.value("transcript_path").toString(),
                 QString("/home/ana/.claude/projects/-home-ana-src-web-app/"
                         "7c0e4b1a-52d4-4c59-9a43-0f0c2d7e9b11.jsonl"));
        const auto event = HookEvent::fromJson(record);
        QVERIFY(event);
        QCOMPARE(event->transcriptPath, std::optional(record.value("transcript_path").toString()));

        // Without one, no key is written.
        QCOMPARE(runHelper(hooks, {"claude", "stop", "s1", "/p"}, {}, workDir.path()).exitCode, 0);
        const QList<QByteArray> lines = eventLines(hooks);
        QCOMPARE(lines.size(), 2);
        QVERIFY(!QJsonDocument::fromJson(lines.at(1)).object().contains("transcript_path"));
    }

    void eventNamesAreNormalised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("SessionStart") << "SessionStart"
                                      << "session_start";
        QTest::newRow("UserPromptSubmit") << "UserPromptSubmit"
                                          << "user_prompt_submit";
        QTest::newRow("kebab") << "agent-turn-complete"
                               << "agent_turn_complete";
        QTest::newRow("PreToolUse") << "PreToolUse"
                                    << "pre_tool_use";
        QTest::newRow("capitals") << "STOP"
                                  << "stop";
        QTest::newRow("blanks") << " Session Start "
                                << "session_start";
        QTest::newRow("digit before capital") << "Session2Start"
                                              << "session2_start";
        QTest::newRow("squashed") << "sessionstart"
                                  << "session_start";
        QTest::newRow("edges") << "__stop--"
                               << "stop";
    }
    void eventNamesAreNormalised() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        const QByteArray payload = QJsonDocument(QJsonObject{{"hook_event_name", name}}).toJson();
        QCOMPARE(runHelper(hooks, {"claude", "", "id", "/p"}, payload, workDir.path()).exitCode, 0);
        QCOMPARE(onlyRecord(hooks).value("event").toString(), expected);
    }

    void codexNotificationIsRecordedAndHandedOn() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        const QString received = home.filePath("received.jsonl");
        home.write(".vestrel/codex_notify_backup.json",
                   QJsonDocument(QJsonArray{"/usr/bin/python3", writeRecorder(home), received}).toJson());
        const QString payload = R"({"type": "agent-turn-complete", "thread-id": "t_1_2", "turn-id": "9"})";

        const Run run = runHelper(hooks, {"codex", "--vestrel-codex-notify", payload}, {}, workDir.path());
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QJsonObject record = onlyRecord(hooks);
        QCOMPARE(record.value("event").toString(), QString("notification"));
        QCOMPARE(record.value("provider").toString(), QString("codex"));
        QCOMPARE(record.value("session_id").toString(), QString("t-1-2"));
        QCOMPARE(record.value("cwd").toString(), QDir(workDir.path()).canonicalPath());
        // The earlier command got the payload text as its last argument.
        QFile forwarded(received);
        QVERIFY(forwarded.open(QIODevice::ReadOnly));
        const QJsonArray forwardedArgs = QJsonDocument::fromJson(forwarded.readAll()).array();
        QCOMPARE(forwardedArgs, QJsonArray{payload});
    }

    void otherCodexTypesAreOnlyHandedOn() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        const QString received = home.filePath("received.jsonl");
        home.write(".vestrel/codex_notify_backup.json",
                   QJsonDocument(QJsonArray{"/usr/bin/python3", writeRecorder(home), received}).toJson());
        QCOMPARE(runHelper(hooks,
                           {"--vestrel-codex-notify", R"({"type": "approval-requested", "cwd": "/x"})"}, {},
                           workDir.path())
                     .exitCode,
                 0);
        QVERIFY(eventLines(hooks).isEmpty());
        QVERIFY(QFile::exists(received));

        // Without a payload nothing is handed on and nothing written.
        QFile::remove(received);
        QCOMPARE(
            runHelper(hooks, {"codex", "--vestrel-codex-notify", "not json"}, {}, workDir.path()).exitCode,
            0);
        QVERIFY(eventLines(hooks).isEmpty());
        QVERIFY(!QFile::exists(received));
    }

    void backupOfTheHelperItselfIsNeverRun() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        // An own command from an earlier home path: handing on to it would call the helper again.
        home.write(".vestrel/codex_notify_backup.json",
                   QJsonDocument(QJsonArray{"/usr/bin/python3", hooks.hookHelperPath(), "codex",
                                            "--vestrel-codex-notify"})
                       .toJson());
        const QString payload = R"({"type": "agent-turn-complete", "thread-id": "t"})";
        QCOMPARE(runHelper(hooks, {"codex", "--vestrel-codex-notify", payload}, {}, workDir.path()).exitCode,
                 0);
        QCOMPARE(eventLines(hooks).size(), 1);
    }

    void noArgumentsExitWithOne() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        QCOMPARE(runHelper(hooks, {}, R"({"hook_event_name": "Stop"})", workDir.path()).exitCode, 1);
        QVERIFY(!QFile::exists(hooks.eventsPath()));
    }

    void missingHookFolderFailsLoudly() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        QFile::copy(hooks.hookHelperPath(), home.filePath("helper.py"));
        QDir(hooks.hookDirectory()).removeRecursively();
        QProcess process;
        process.setWorkingDirectory(workDir.path());
        process.start("/usr/bin/python3", {home.filePath("helper.py"), "claude", "stop", "x", "/p"});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(20000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(!process.readAllStandardError().isEmpty());
    }

    // Many agents finishing at once: every run leaves one whole line.
    void concurrentWritersLeaveWholeLines() {
        test::TempHome home;
        HooksManager hooks;
        QTemporaryDir workDir;
        constexpr int kWriters = 24;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < kWriters; ++i) {
            auto process = std::make_unique<QProcess>();
            const bool codex = i % 2;
            // Long working directories make every record several kilobytes.
            const QString longDir = "/p/" + QString(3000, QChar('a' + i % 26));
            if (codex) {
                const QString payload = QJsonDocument(QJsonObject{{"type", "agent-turn-complete"},
                                                                  {"thread-id", QString("thread_%1").arg(i)},
                                                                  {"cwd", longDir}})
                                            .toJson(QJsonDocument::Compact);
                startHelper(*process, hooks, {"codex", "--vestrel-codex-notify", payload}, workDir.path());
            } else {
                startHelper(*process, hooks, {"claude", "stop", QString("claude-%1").arg(i), longDir},
                            workDir.path());
            }
            process->closeWriteChannel();
            processes.push_back(std::move(process));
        }
        for (auto& process : processes) {
            QVERIFY(process->waitForFinished(30000));
            QCOMPARE(process->exitCode(), 0);
        }
        const QList<QByteArray> lines = eventLines(hooks);
        QCOMPARE(lines.size(), kWriters);
        QSet<QString> ids;
        for (const QByteArray& line : lines) {
            QJsonParseError error;
            const QJsonObject record = QJsonDocument::fromJson(line, &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, line.left(80).constData());
            QVERIFY(record.value("cwd").toString().size() > 3000);
            // The app's own reader takes every line the helper writes.
            const auto event = HookEvent::decode(line);
            QVERIFY(event);
            QCOMPARE(event->event, record.value("provider") == "codex" ? HookEvent::EventType::notification
                                                                       : HookEvent::EventType::stop);
            ids.insert(event->normalizedSessionId().value_or(QString()));
        }
        QCOMPARE(ids.size(), kWriters);
        QVERIFY(ids.contains("thread-1"));
        QVERIFY(ids.contains("claude-0"));
    }

    // The installed Claude command line, run by a shell as the agent does, from a home folder
    // whose name holds quotes, a backslash, a blank and non-ASCII letters.
    void installedCommandRunsFromAnAwkwardHome() {
        QTemporaryDir root;
        const QString awkward = root.path() + QString::fromUtf8("/it's \"my\" h\\ome ü");
        QVERIFY(QDir().mkpath(awkward + "/.claude"));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(awkward));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        qputenv("HOME", oldHome);
        QVERIFY2(!hooks.lastError(), qPrintable(hooks.lastError().value_or("")));
        QVERIFY(hooks.isClaudeInstalled());

        QTemporaryDir workDir;
        QProcess shell;
        shell.setProcessEnvironment(environmentWith({{"CLAUDE_SESSION_ID", "sess-9"}}));
        shell.setWorkingDirectory(workDir.path());
        shell.start("/bin/sh", {"-c", hooks.claudeHookCommand("notification")});
        shell.write(R"({"hook_event_name": "Notification"})");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(20000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());

        QCOMPARE(hooks.eventsPath(), awkward + "/.vestrel/events.jsonl");
        const QJsonObject record = onlyRecord(hooks);
        QCOMPARE(record.value("event").toString(), QString("notification"));
        QCOMPARE(record.value("session_id").toString(), QString("sess-9"));
        QCOMPARE(record.value("cwd").toString(), QDir(workDir.path()).canonicalPath());
    }

    void pythonLiteralsEscape() {
        QCOMPARE(pythonStringLiteral("a\"b\\c\n"), QString("\"a\\\"b\\\\c\\n\""));
        QCOMPARE(pythonStringLiteral("/x/\x01"), QString("\"/x/\\u0001\""));
    }
};

QUORVEL_TEST_GUILESS_MAIN(HookHelperScriptTest)

} // namespace hook_helper_script_test

#include "test_hook_helper_script.moc"
