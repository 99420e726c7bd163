#include "sessions/HooksManager.h"
#include "sessions/TomlNotifyEditing.h"
#include "support/FullFilesystem.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/AtomicFileWrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <toml++/toml.h>

#include <sys/stat.h>

namespace hooks_manager_test {

using namespace quorvel;

// Written the way the app writes JSON (two blanks, a final line break), keys deliberately unsorted.
const QByteArray kSettings = R"JSON({
  "model": "opus",
  "permissions": {
    "deny": [],
    "allow": [
      "Bash(ls:*)"
    ]
  },
  "hooks": {
    "Stop": [
      {
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": "notify-send done"
          }
        ]
      }
    ],
    "PreToolUse": [
      {
        "matcher": "Bash",
        "hooks": [
          {
            "type": "command",
            "command": "/opt/guard.sh"
          }
        ]
      }
    ]
  },
  "alwaysThinkingEnabled": true,
  "env": {
    "Z": "1",
    "A": "2"
  }
}
)JSON";

const QByteArray kCodexConfig = "# Codex settings\n"
                                "model = \"o3\"\n"
                                "notify = [\"notify-send\", \"Codex\", \"#done\"]  # ping me\n"
                                "approval_policy = \"on-request\"\n"
                                "\n"
                                "[tui]\n"
                                "notifications = true\n";

// kSettings after the installation: the app's groups last under their events, new events last
// under "hooks", laid out like the rest of the file. @EVENT@ stands for the quoted command.
const QByteArray kSettingsInstalled = R"JSON({
  "model": "opus",
  "permissions": {
    "deny": [],
    "allow": [
      "Bash(ls:*)"
    ]
  },
  "hooks": {
    "Stop": [
      {
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": "notify-send done"
          }
        ]
      },
      {
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": @stop@
          }
        ]
      }
    ],
    "PreToolUse": [
      {
        "matcher": "Bash",
        "hooks": [
          {
            "type": "command",
            "command": "/opt/guard.sh"
          }
        ]
      }
    ],
    "SessionStart": [
      {
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": @session_start@
          }
        ]
      }
    ],
    "Notification": [
      {
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": @notification@
          }
        ]
      }
    ]
  },
  "alwaysThinkingEnabled": true,
  "env": {
    "Z": "1",
    "A": "2"
  }
}
)JSON";

// The app's command for an event as a JSON string literal.
QByteArray quotedCommand(const HooksManager& hooks, const QString& argument) {
    return "\"" + hooks.claudeHookCommand(argument).toUtf8().replace("\"", "\\\"") + "\"";
}

QByteArray withCommands(QByteArray text, const HooksManager& hooks) {
    for (const char* argument : {"session_start", "notification", "stop"})
        text.replace(QByteArray("@") + argument + "@", quotedCommand(hooks, argument));
    return text;
}

QJsonObject jsonObject(QByteArray bytes) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s\n%s", qPrintable(error.errorString()), bytes.constData());
    return document.object();
}

QStringList commandsOf(const QJsonValue& groups) {
    QStringList commands;
    for (const QJsonValue& group : groups.toArray())
        for (const QJsonValue& hook : group.toObject().value("hooks").toArray())
            commands.append(hook.toObject().value("command").toString());
    return commands;
}

// The values of a TOML text without its top-level notify key; a text that does not parse gives a
// table no real file gives.
toml::table tomlWithoutNotify(const QByteArray& text) {
    toml::table table;
    try {
        table = toml::parse(std::string_view(text.constData(), size_t(text.size())));
    } catch (const toml::parse_error& error) {
        qWarning("not TOML: %s\n%s", error.what(), text.constData());
        return toml::table{{"not TOML", true}};
    }
    table.erase("notify");
    return table;
}

QStringList tomlNotify(const QByteArray& text) {
    QStringList items;
    try {
        const toml::table table = toml::parse(std::string_view(text.constData(), size_t(text.size())));
        if (const toml::array* array = table["notify"].as_array()) {
            for (const toml::node& item : *array)
                items.append(QString::fromStdString(item.value_or(std::string("<not a string>"))));
        }
    } catch (const toml::parse_error&) {
        items.append("<not TOML>");
    }
    return items;
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// An editor's save: a new file renamed over the old one.
void saveAsAnEditorDoes(const QString& path, const QByteArray& bytes) {
    QFile file(path + ".swp");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(::rename(QFile::encodeName(path + ".swp").constData(), QFile::encodeName(path).constData()) == 0);
}

QJsonArray backupOf(const test::TempHome& home) {
    return QJsonDocument::fromJson(home.read(".vestrel/codex_notify_backup.json")).array();
}

class HooksManagerTest : public QObject {
    Q_OBJECT

private slots:
    void creationWritesTheHelperAndReadsTheFlags() {
        test::TempHome home;
        {
            HooksManager fresh;
            QVERIFY(!fresh.isClaudeInstalled());
            QVERIFY(!fresh.isCodexInstalled());
            QVERIFY(!fresh.lastError());
            QVERIFY(QFile::exists(home.filePath(".vestrel/ingest_hook_event.py")));
            QCOMPARE(fresh.claudeHookCommand("stop"),
                     "/usr/bin/python3 '" + home.filePath(".vestrel/ingest_hook_event.py") +
                         "' claude stop \"$CLAUDE_SESSION_ID\" \"$(pwd)\" # vestrel");
        }
        QDir().mkpath(home.filePath(".claude"));
        QDir().mkpath(home.filePath(".codex"));
        HooksManager(nullptr).installHooks(ProviderMode::both);
        HooksManager again;
        QVERIFY(again.isClaudeInstalled());
        QVERIFY(again.isCodexInstalled());
    }

    void claudeInstallKeepsTheUsersFileAndOrder() {
        test::TempHome home;
        home.write(".claude/settings.json", kSettings);
        HooksManager hooks;
        QSignalSpy installedSpy(&hooks, &HooksManager::isClaudeInstalledChanged);
        hooks.installHooks(ProviderMode::claude);
        hooks.installHooks(ProviderMode::claude);
        QVERIFY(!hooks.lastError());
        QVERIFY(hooks.isClaudeInstalled());
        QCOMPARE(installedSpy.count(), 1);
        // Another tool's group stays first; installing twice leaves one group of ours per event.
        QCOMPARE(home.read(".claude/settings.json"), withCommands(kSettingsInstalled, hooks));

        hooks.uninstallClaudeHooks();
        QVERIFY(!hooks.lastError());
        QVERIFY(!hooks.isClaudeInstalled());
        QCOMPARE(installedSpy.count(), 2);
        QCOMPARE(home.read(".claude/settings.json"), kSettings);
    }

    // Install then uninstall gives back any file the agent accepts byte for byte, however it is
    // laid out and whatever it holds beside the hooks.
    void claudeInstallThenUninstallGivesTheFileBack_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("crlf, four blanks, no final line break") << QByteArray(
            "{\r\n    \"model\": \"opus\",\r\n    \"hooks\": {\r\n        \"PreToolUse\": [\r\n"
            "            {\"matcher\": \"Bash\", \"hooks\": [{\"type\": \"command\", \"command\": "
            "\"/opt/guard.sh\"}]}\r\n        ]\r\n    }\r\n}");
        QTest::newRow("tabs and a byte order mark")
            << QByteArray("\xef\xbb\xbf{\n\t\"model\": \"opus\",\n\t\"env\": {\"A\": \"1\"}\n}\n");
        QTest::newRow("one compact line") << QByteArray(
            R"({"model":"opus","hooks":{"Stop":[{"matcher":"","hooks":[{"type":"command","command":"notify-send done"}]}]}})");
        QTest::newRow("number spellings")
            << QByteArray("{\n  \"cleanupPeriodDays\": 1e3,\n  \"big\": 123456789012345678901234567890,\n"
                          "  \"f\": 1.50,\n  \"z\": -0.0\n}\n");
        QTest::newRow("escapes as written")
            << QByteArray("{\"apiKeyHelper\": \"\\/opt\\/key \\u00e9\\ud83d\\ude00\", \"e\": \"\"}\n");
        QTest::newRow("empty object") << QByteArray("{}\n");
        QTest::newRow("empty hooks object") << QByteArray("{\n  \"hooks\": {}\n}\n");
        QTest::newRow("empty event lists with blanks")
            << QByteArray("{\"hooks\": {\"Stop\": [ ], \"SessionStart\": [\n],\"Other\":[]}}");
        QTest::newRow("blanks around the value") << QByteArray("\n\n  {\"model\": \"opus\"}  \n\n");
    }
    void claudeInstallThenUninstallGivesTheFileBack() {
        QFETCH(QByteArray, contents);
        test::TempHome home;
        home.write(".claude/settings.json", contents);
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        QVERIFY2(!hooks.lastError(), qPrintable(hooks.lastError().value_or("")));
        QVERIFY(hooks.isClaudeInstalled());
        const QByteArray installed = home.read(".claude/settings.json");
        const QJsonObject root = jsonObject(installed);
        for (const char* argument : {"session_start", "notification", "stop"}) {
            const QString event = argument == QByteArray("stop")           ? "Stop"
                                  : argument == QByteArray("notification") ? "Notification"
                                                                           : "SessionStart";
            QCOMPARE(commandsOf(root.value("hooks").toObject().value(event)).last(),
                     hooks.claudeHookCommand(argument));
        }
        QVERIFY(HooksManager().isClaudeInstalled());
        hooks.installHooks(ProviderMode::claude);
        QCOMPARE(home.read(".claude/settings.json"), installed);

        hooks.uninstallClaudeHooks();
        QVERIFY(!hooks.lastError());
        QVERIFY(!hooks.isClaudeInstalled());
        QCOMPARE(home.read(".claude/settings.json"), contents);
        QVERIFY(!QFile::exists(home.filePath(".vestrel/claude_empty_hooks.json")));
    }

    // Only the app's own commands are taken out: a group goes when nothing else is left in it.
    void claudeUninstallTakesOnlyTheAppsCommands() {
        test::TempHome home;
        // An older version's group under another event, a group the user shares with the app, and
        // a foreign command that mentions the marker word (taken for the app's).
        const QByteArray before = R"({"hooks": {"UserPromptSubmit": [{"matcher": "*", "hooks": [
            {"type": "command", "command": "python3 ~/.vestrel/old.py"}]}],
            "Stop": [{"hooks": [{"type": "command", "command": "run-vestrel-tool"}]},
                     {"matcher": "", "hooks": [{"type": "command", "command": "python3 ~/.vestrel/h.py"},
                                               {"type": "command", "command": "notify-send done"}]}]}, "z": 1})";
        const QByteArray after =
            R"({"hooks": {"Stop": [{"matcher": "", "hooks": [{"type": "command", "command": "notify-send done"}]}]}, "z": 1})";
        home.write(".claude/settings.json", before);
        HooksManager hooks;
        QVERIFY(hooks.isClaudeInstalled());
        hooks.uninstallClaudeHooks();
        QVERIFY(!hooks.lastError());
        QVERIFY(!hooks.isClaudeInstalled());
        QCOMPARE(home.read(".claude/settings.json"), after);
        QVERIFY(!HooksManager().isClaudeInstalled());

        // The installation takes the same entries out before it puts its own in.
        home.write(".claude/settings.json", before);
        hooks.installHooks(ProviderMode::claude);
        QCOMPARE(commandsOf(
                     jsonObject(home.read(".claude/settings.json")).value("hooks").toObject().value("Stop")),
                 (QStringList{"notify-send done", hooks.claudeHookCommand("stop")}));
        hooks.uninstallClaudeHooks();
        QCOMPARE(home.read(".claude/settings.json"), after);
    }

    void unusableClaudeSettingsAreNeverRewritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not json") << QByteArray("{\"hooks\": {\n  // my comment\n}}");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("hooks a list") << QByteArray(R"({"hooks": []})");
        QTest::newRow("event an object") << QByteArray(R"({"hooks": {"Stop": {"matcher": "*"}}})");
        QTest::newRow("a key twice") << QByteArray(R"({"model": "opus", "model": "sonnet"})");
        QTest::newRow("a key twice deep inside") << QByteArray(
            R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "a", "command": "python3 /x/.vestrel/h.py"}]}]}})");
        QTest::newRow("a number cut short") << QByteArray(R"({"cleanupPeriodDays": 1e})");
    }
    void unusableClaudeSettingsAreNeverRewritten() {
        QFETCH(QByteArray, contents);
        test::TempHome home;
        home.write(".claude/settings.json", contents);
        QDir().mkpath(home.filePath(".codex"));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::both);
        QCOMPARE(home.read(".claude/settings.json"), contents);
        QVERIFY(!hooks.isClaudeInstalled());
        // Codex still gets installed; its step ran after the Claude failure and succeeded.
        QVERIFY(hooks.isCodexInstalled());
        QVERIFY(hooks.lastError());
        QVERIFY2(hooks.lastError()->startsWith("Failed to write Claude settings: "),
                 qPrintable(*hooks.lastError()));

        hooks.setLastError(std::nullopt);
        hooks.uninstallClaudeHooks();
        QCOMPARE(home.read(".claude/settings.json"), contents);
        QVERIFY(!hooks.isClaudeInstalled());
    }

    void missingOrEmptyClaudeSettingsAreCreated() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".claude"));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        const QJsonObject root = jsonObject(home.read(".claude/settings.json"));
        QCOMPARE(root.keys(), QStringList{"hooks"});
        QCOMPARE(root.value("hooks").toObject().keys(),
                 (QStringList{"Notification", "SessionStart", "Stop"}));
        QCOMPARE(commandsOf(root.value("hooks").toObject().value("Stop")),
                 QStringList{hooks.claudeHookCommand("stop")});
        QVERIFY(home.read(".claude/settings.json").endsWith("}\n"));
        hooks.uninstallClaudeHooks();
        QCOMPARE(home.read(".claude/settings.json"), QByteArray("{}\n"));

        home.write(".claude/settings.json", " \n");
        hooks.installHooks(ProviderMode::claude);
        QVERIFY(hooks.isClaudeInstalled());
        QCOMPARE(commandsOf(
                     jsonObject(home.read(".claude/settings.json")).value("hooks").toObject().value("Stop")),
                 QStringList{hooks.claudeHookCommand("stop")});
    }

    void symlinkedSettingsStayLinked() {
        test::TempHome home;
        const QString target = home.write("dotfiles/claude-settings.json", kSettings);
        QDir().mkpath(home.filePath(".claude"));
        QVERIFY(QFile::link(target, home.filePath(".claude/settings.json")));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        QVERIFY(hooks.isClaudeInstalled());
        QVERIFY(QFileInfo(home.filePath(".claude/settings.json")).isSymLink());
        QVERIFY(home.read("dotfiles/claude-settings.json").contains("# vestrel"));
        hooks.uninstallClaudeHooks();
        QCOMPARE(home.read("dotfiles/claude-settings.json"), kSettings);
    }

    void failedWritesReportAndKeepTheFlags() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".claude"));
        QDir().mkpath(home.filePath(".codex"));
        // Both files lead into a folder that does not exist, so no write can succeed.
        QVERIFY(QFile::link(home.filePath("gone/settings.json"), home.filePath(".claude/settings.json")));
        QVERIFY(QFile::link(home.filePath("gone/config.toml"), home.filePath(".codex/config.toml")));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::both);
        QVERIFY(!hooks.isClaudeInstalled());
        QVERIFY(!hooks.isCodexInstalled());
        // After failing for both agents the Codex message is the one kept.
        QVERIFY2(hooks.lastError().value_or("").startsWith("Failed to update Codex config: "),
                 qPrintable(hooks.lastError().value_or("")));
    }

    void helperFailureStopsTheInstallation() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".claude"));
        home.write(".vestrel", "a file where the hook folder should be");
        HooksManager hooks;
        QVERIFY(!hooks.lastError()); // silent at creation
        hooks.installHooks(ProviderMode::claude);
        QVERIFY(hooks.lastError().value_or("").startsWith("Failed to write hook helper: "));
        QVERIFY(!QFile::exists(home.filePath(".claude/settings.json")));
        QVERIFY(!hooks.isClaudeInstalled());
    }

    void providerModesChooseTheAgents() {
        test::TempHome home;
        HooksManager hooks;
        QCOMPARE(hooks.installedProviders(ProviderMode::both), QList<Provider>{});
        QDir().mkpath(home.filePath(".claude"));
        QCOMPARE(hooks.installedProviders(ProviderMode::both), QList<Provider>{Provider::claude});
        QCOMPARE(hooks.installedProviders(ProviderMode::codex), QList<Provider>{});
        QDir().mkpath(home.filePath(".codex"));
        QCOMPARE(hooks.installedProviders(ProviderMode::both),
                 (QList<Provider>{Provider::claude, Provider::codex}));

        hooks.installHooks(ProviderMode::codex);
        QVERIFY(hooks.isCodexInstalled());
        QVERIFY(!QFile::exists(home.filePath(".claude/settings.json")));
    }

    void codexInstallBacksUpAndUninstallRestoresByteForByte() {
        test::TempHome home;
        home.write(".codex/config.toml", kCodexConfig);
        HooksManager hooks;
        QVERIFY(!hooks.isCodexInstalled());
        hooks.installHooks(ProviderMode::codex);
        hooks.installHooks(ProviderMode::codex);
        QVERIFY(!hooks.lastError());
        QVERIFY(hooks.isCodexInstalled());

        const QByteArray installed = home.read(".codex/config.toml");
        QCOMPARE(installed.count(kCodexMarkerComment), 1);
        QCOMPARE(parseTomlStringArray("notify", installed).value(), hooks.codexNotifyCommand());
        QVERIFY(installed.contains("approval_policy = \"on-request\"\n\n[tui]\nnotifications = true\n"));
        // The backup holds the command from before the first installation, not ours.
        QCOMPARE(backupOf(home), (QJsonArray{"notify-send", "Codex", "#done"}));
        QCOMPARE(HooksManager().isCodexInstalled(), true);

        hooks.uninstallCodexNotify();
        QVERIFY(!hooks.isCodexInstalled());
        QVERIFY(!QFile::exists(home.filePath(".vestrel/codex_notify_backup.json")));
        // The command is written anew in the same spelling; the comment after it stayed all along.
        QCOMPARE(home.read(".codex/config.toml"), kCodexConfig);
    }

    // The user replaced the app's notify line with their own: uninstalling keeps their line and
    // takes out the app's marker above it, and only that.
    void codexUninstallTakesTheMarkerOffTheUsersOwnLine() {
        test::TempHome home;
        home.write(".codex/config.toml", "model = \"o3\"\n\n[tui]\nnotifications = true\n");
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QVERIFY(hooks.isCodexInstalled());
        QByteArray edited = home.read(".codex/config.toml");
        const QByteArray ours = "notify = " + formatTomlStringArray(hooks.codexNotifyCommand());
        QVERIFY(edited.contains(QByteArray(kCodexMarkerComment) + "\n" + ours));
        edited.replace(ours, "notify = [\"notify-send\", \"mine\"] # my own");
        home.write(".codex/config.toml", edited);
        hooks.uninstallCodexNotify();
        QVERIFY(!hooks.lastError());
        QByteArray expected = edited;
        expected.replace(QByteArray(kCodexMarkerComment) + "\n", "");
        QCOMPARE(home.read(".codex/config.toml"), expected);
        QVERIFY(expected.contains("notify = [\"notify-send\", \"mine\"] # my own\n"));
    }

    void codexWithoutNotifyRoundTripsByteForByte_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("table after blank line") << QByteArray("model = \"o3\"\n\n[tui]\nnotify = [\"t\"]\n");
        QTest::newRow("table right after")
            << QByteArray("model = \"o3\"\n[mcp_servers.x]\ncommand = \"y\"\n");
        QTest::newRow("no table") << QByteArray("# only a comment\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void codexWithoutNotifyRoundTripsByteForByte() {
        QFETCH(QByteArray, contents);
        test::TempHome home;
        home.write(".codex/config.toml", contents);
        home.write(".vestrel/codex_notify_backup.json", R"(["stale"])");
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QVERIFY(hooks.isCodexInstalled());
        // No earlier command: an old backup is dropped rather than restored later.
        QVERIFY(!QFile::exists(home.filePath(".vestrel/codex_notify_backup.json")));
        hooks.uninstallCodexNotify();
        QCOMPARE(home.read(".codex/config.toml"), contents);
    }

    // The notify command goes into the top-level part however the rest of the file is written,
    // the user's own command is the one backed up, and every other value stays as it was.
    void codexNotifyLandsAtTheTopLevel_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("userCommand");
        QTest::newRow("header with a trailing comment")
            << QByteArray("model = \"o3\"\n\n[mcp_servers.docs] # docs\ncommand = \"docs-server\"\n")
            << QStringList{};
        QTest::newRow("header-like lines inside a multi-line string")
            << QByteArray("prompt = '''\n[IMPORTANT]\nnotify = [\"x\"]\n'''\n\n[tui]\nnotifications = true\n")
            << QStringList{};
        QTest::newRow("array rows that look like headers")
            << QByteArray("matrix = [\n  [\"a\", \"b\"],\n  [\"c\", \"d\"]\n]\n\n[tui]\nx = 1\n")
            << QStringList{};
        QTest::newRow("quoted key") << QByteArray("\"notify\" = [\"notify-send\", \"hi\"]\nmodel = \"o3\"\n")
                                    << QStringList{"notify-send", "hi"};
        QTest::newRow("literal quoted key, spaced array")
            << QByteArray("'notify' = [ 'notify-send', \"Codex\" ]  # when done\n[tui]\nx = 1\n")
            << QStringList{"notify-send", "Codex"};
        QTest::newRow("key-like line in a string above the real key")
            << QByteArray(
                   "prompt = \"\"\"\nnotify = [\"not-mine\"]\n\"\"\"\nnotify = [\"notify-send\", \"done\"]\n")
            << QStringList{"notify-send", "done"};
        QTest::newRow("multi-line command with comments")
            << QByteArray(
                   "notify = [ # mine\n  'notify-send', # the program\n  \"a ] b\",\n]\n[tui]\nx = 1\n")
            << QStringList{"notify-send", "a ] b"};
        QTest::newRow("indented header after dotted keys")
            << QByteArray("tui.theme = \"dark\"\n  [profiles.fast]\n  model = \"o4\"\n") << QStringList{};
        QTest::newRow("array of tables first") << QByteArray("[[skills]]\nname = \"x\"\n") << QStringList{};
        QTest::newRow("notify only inside a table")
            << QByteArray("model = \"o3\"\n[profiles.quiet]\nnotify = [\"true\"]\n") << QStringList{};
        QTest::newRow("crlf line ends")
            << QByteArray("model = \"o3\"\r\n\r\n[tui]\r\nx = 1\r\n") << QStringList{};
        QTest::newRow("byte order mark, key on the first line")
            << QByteArray("\xef\xbb\xbfnotify = [\"notify-send\"]\n[tui]\nx = 1\n")
            << QStringList{"notify-send"};
        QTest::newRow("no final line break") << QByteArray("model = \"o3\" # last") << QStringList{};
        QTest::newRow("multi-line string items")
            << QByteArray("notify = [\"\"\"notify-send\"\"\", '''\ndone''']\n")
            << QStringList{"notify-send", "done"};
    }
    void codexNotifyLandsAtTheTopLevel() {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, userCommand);
        test::TempHome home;
        home.write(".codex/config.toml", contents);
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QVERIFY2(!hooks.lastError(), qPrintable(hooks.lastError().value_or("")));
        QVERIFY(hooks.isCodexInstalled());
        const QByteArray installed = home.read(".codex/config.toml");
        QCOMPARE(tomlNotify(installed), hooks.codexNotifyCommand());
        QVERIFY(tomlWithoutNotify(installed) == tomlWithoutNotify(contents));
        if (userCommand.isEmpty())
            QVERIFY(!QFile::exists(hooks.codexNotifyBackupPath()));
        else
            QCOMPARE(backupOf(home), QJsonArray::fromStringList(userCommand));
        QVERIFY(HooksManager().isCodexInstalled());

        hooks.installHooks(ProviderMode::codex);
        QCOMPARE(home.read(".codex/config.toml"), installed);

        hooks.uninstallCodexNotify();
        QVERIFY(!hooks.lastError());
        QVERIFY(!hooks.isCodexInstalled());
        // The user's own command comes back as it was written: quotes, spacing, comments.
        QCOMPARE(home.read(".codex/config.toml"), contents);
        QVERIFY(!QFile::exists(hooks.codexNotifyBackupPath()));
    }

    void missingCodexConfigIsCreated() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".codex"));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        const QString expected = "# vestrel codex notify\nnotify = [\"/usr/bin/python3\", \"" +
                                 hooks.hookHelperPath() + "\", \"codex\", \"--vestrel-codex-notify\"]";
        QCOMPARE(QString::fromUtf8(home.read(".codex/config.toml")), expected);
    }

    void literalStringCommandIsKept() {
        test::TempHome home;
        home.write(".codex/config.toml", "notify = ['notify-send', 'C:\\done']\n");
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QVERIFY(hooks.isCodexInstalled());
        QCOMPARE(backupOf(home), (QJsonArray{"notify-send", "C:\\done"}));
        hooks.uninstallCodexNotify();
        QCOMPARE(parseTomlStringArray("notify", home.read(".codex/config.toml")).value(),
                 (QStringList{"notify-send", "C:\\done"}));
    }

    void unreadableCodexValuesAreLeftAlone_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("a string") << QByteArray("notify = \"notify-send\"\n");
        QTest::newRow("not utf-8") << QByteArray("model = \"\xff\xfe\"\n");
        QTest::newRow("a key set twice") << QByteArray("model = \"o3\"\nmodel = \"o4\"\n");
        QTest::newRow("unclosed header") << QByteArray("model = \"o3\"\n[tui\nx = 1\n");
        QTest::newRow("notify a table") << QByteArray("[notify]\nprogram = \"notify-send\"\n");
        QTest::newRow("notify a dotted key") << QByteArray("notify.program = \"notify-send\"\n");
        QTest::newRow("a number in the list") << QByteArray("notify = [\"notify-send\", 1]\n");
    }
    void unreadableCodexValuesAreLeftAlone() {
        QFETCH(QByteArray, contents);
        test::TempHome home;
        home.write(".codex/config.toml", contents);
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QCOMPARE(home.read(".codex/config.toml"), contents);
        QVERIFY(!hooks.isCodexInstalled());
        QVERIFY(hooks.lastError().value_or("").startsWith("Failed to update Codex config: "));
        QVERIFY(!QFile::exists(home.filePath(".vestrel/codex_notify_backup.json")));

        // The uninstall cannot find anything of the app's in it either, and says so.
        hooks.setLastError(std::nullopt);
        hooks.uninstallCodexNotify();
        QCOMPARE(home.read(".codex/config.toml"), contents);
        QVERIFY(hooks.lastError().value_or("").startsWith("Failed to update Codex config: "));
    }

    void ownCommandFromAnotherPathIsNeverBackedUp() {
        test::TempHome home;
        home.write(".codex/config.toml",
                   "notify = [\"/usr/bin/python3\", \"/old/home/.vestrel/ingest_hook_event.py\", \"codex\", "
                   "\"--vestrel-codex-notify\"]\n");
        home.write(".vestrel/codex_notify_backup.json", R"(["notify-send","first"])");
        HooksManager hooks;
        QVERIFY(!hooks.isCodexInstalled()); // not the current helper path
        hooks.installHooks(ProviderMode::codex);
        QCOMPARE(backupOf(home), (QJsonArray{"notify-send", "first"}));
        hooks.uninstallCodexNotify();
        QCOMPARE(parseTomlStringArray("notify", home.read(".codex/config.toml")).value(),
                 (QStringList{"notify-send", "first"}));
    }

    void foreignNotifyIsLeftOnUninstall() {
        test::TempHome home;
        home.write(".codex/config.toml", kCodexConfig);
        home.write(".vestrel/codex_notify_backup.json", R"(["x"])");
        HooksManager hooks;
        hooks.uninstallCodexNotify();
        QCOMPARE(home.read(".codex/config.toml"), kCodexConfig);
        QVERIFY(QFile::exists(home.filePath(".vestrel/codex_notify_backup.json")));
        QVERIFY(!hooks.isCodexInstalled());
    }

    void legacyCodexHooksAreCleanedUp() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".codex"));
        home.write(".codex/hooks.json", R"({"version": 1, "hooks": {
            "Stop": [{"hooks": [{"type": "command", "command": "python3 /h/.vestrel/ingest_hook_event.py"}]},
                     {"hooks": [{"type": "command", "command": "keep-me"}]}],
            "Start": [{"hooks": [{"type": "command", "command": "vestrel start"}]}]}, "after": true})");
        const QByteArray untouched = R"({"hooks": {"Stop": [{"hooks": [{"command": "other"}]}]}})";
        HooksManager hooks;
        hooks.installHooks(ProviderMode::codex);
        QCOMPARE(home.read(".codex/hooks.json"), QByteArray(R"({"version": 1, "hooks": {
            "Stop": [{"hooks": [{"type": "command", "command": "keep-me"}]}]}, "after": true})"));

        // A file without anything of the app's is not rewritten at all.
        home.write(".codex/hooks.json", untouched);
        hooks.uninstallCodexNotify();
        QCOMPARE(home.read(".codex/hooks.json"), untouched);
    }

    // On a full disk nothing the user had is lost: the helper stays whole at launch, the agents'
    // files and the notify backup keep every byte, nothing reads "installed", and the reason is given.
    void aFullDiskLosesNothingAndSaysSo() {
        test::TempHome home;
        test::FullFilesystem disk(home.path());
        home.write(".claude/settings.json", kSettings);
        home.write(".codex/config.toml", kCodexConfig);
        home.write(".vestrel/codex_notify_backup.json", "[\"earlier\"]");
        const QString helperPath = home.filePath(".vestrel/ingest_hook_event.py");
        QByteArray helper;
        {
            HooksManager first;
            helper = home.read(".vestrel/ingest_hook_event.py");
            QVERIFY(helper.contains("EVENTS_PATH"));
        }
        disk.fill();
        HooksManager hooks; // a launch rewrites the helper
        QCOMPARE(home.read(".vestrel/ingest_hook_event.py"), helper);

        hooks.installHooks(ProviderMode::both);
        const QString error = hooks.lastError().value_or("");
        QVERIFY2(error.startsWith("Failed to update Codex config: ") &&
                     error.contains(disk.isTmpfs() ? "No space left on device" : "File too large"),
                 qPrintable(error));
        QVERIFY(!hooks.isClaudeInstalled());
        QVERIFY(!hooks.isCodexInstalled());
        QCOMPARE(home.read(".claude/settings.json"), kSettings);
        QCOMPARE(home.read(".codex/config.toml"), kCodexConfig);
        QCOMPARE(home.read(".vestrel/codex_notify_backup.json"), QByteArray("[\"earlier\"]"));

        disk.free();
        hooks.installHooks(ProviderMode::both);
        QCOMPARE(hooks.lastError(), std::nullopt);
        QVERIFY(hooks.isClaudeInstalled());
        QVERIFY(hooks.isCodexInstalled());
        QCOMPARE(home.read(".vestrel/ingest_hook_event.py"), helper);
        QCOMPARE(helperPath, hooks.hookHelperPath());
    }

    // An editor saving one of the agents' files between the app's read and its write: the edit is
    // made again on the saved file, so the user's change and the app's entries are both there.
    void anEditorSaveDuringTheInstallIsKept_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Claude settings") << ".claude/settings.json";
        QTest::newRow("Codex config") << ".codex/config.toml";
        QTest::newRow("Codex hooks") << ".codex/hooks.json";
    }

    void anEditorSaveDuringTheInstallIsKept() {
        QFETCH(QString, file);
        test::TempHome home;
        home.write(".claude/settings.json", kSettings);
        home.write(".codex/config.toml", kCodexConfig);
        home.write(".codex/hooks.json", R"({"hooks": {"Stop": [
            {"hooks": [{"type": "command", "command": "python3 /h/.vestrel/ingest_hook_event.py"}]}]}})");
        const QString path = home.filePath(file);
        const QMap<QString, QByteArray> edited{
            {".claude/settings.json", QByteArray(kSettings).replace("\"opus\"", "\"sonnet\"")},
            {".codex/config.toml", QByteArray(kCodexConfig).replace("\"o3\"", "\"o4\"")},
            {".codex/hooks.json", R"({"hooks": {"Stop": [
            {"hooks": [{"type": "command", "command": "python3 /h/.vestrel/ingest_hook_event.py"}]}]},
 "mine": 1})"}};
        bool saved = false;
        setBeforeReplaceHookForTests([&](const QString& target) {
            if (target == path && !std::exchange(saved, true))
                saveAsAnEditorDoes(path, edited.value(file));
        });
        const auto reset = qScopeGuard([] { setBeforeReplaceHookForTests({}); });
        HooksManager hooks;
        hooks.installHooks(ProviderMode::both);
        QVERIFY(saved);
        QCOMPARE(hooks.lastError(), std::nullopt);
        QVERIFY(hooks.isClaudeInstalled() && hooks.isCodexInstalled());
        const QByteArray now = home.read(file);
        if (file == ".claude/settings.json") {
            QCOMPARE(jsonObject(now).value("model").toString(), QString("sonnet"));
            QVERIFY(commandsOf(jsonObject(now).value("hooks").toObject().value("Stop"))
                        .contains(hooks.claudeHookCommand("stop")));
        } else if (file == ".codex/config.toml") {
            QVERIFY(now.contains("model = \"o4\""));
            QCOMPARE(tomlNotify(now), hooks.codexNotifyCommand());
        } else {
            QCOMPARE(jsonObject(now).value("mine").toInt(), 1);
            QVERIFY(commandsOf(jsonObject(now).value("hooks").toObject().value("Stop")).isEmpty());
        }
    }

    // A file saved again at every try is left as the other program wrote it, with the reason.
    void aFileThatKeepsChangingIsNotInstalled() {
        test::TempHome home;
        home.write(".claude/settings.json", kSettings);
        const QString path = home.filePath(".claude/settings.json");
        int saves = 0;
        setBeforeReplaceHookForTests([&](const QString& target) {
            if (target == path)
                saveAsAnEditorDoes(path, QByteArray(kSettings).replace(
                                             "\"opus\"", "\"v" + QByteArray::number(++saves) + "\""));
        });
        const auto reset = qScopeGuard([] { setBeforeReplaceHookForTests({}); });
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        QVERIFY2(hooks.lastError().value_or("").startsWith(
                     "Failed to write Claude settings: another program kept changing it"),
                 qPrintable(hooks.lastError().value_or("")));
        QVERIFY(!hooks.isClaudeInstalled());
        QCOMPARE(jsonObject(home.read(".claude/settings.json")).value("model").toString(),
                 "v" + QString::number(saves));
        QVERIFY(!home.read(".claude/settings.json").contains("vestrel"));
    }

    // What the hook folder holds (prompts' folders, the user's notify command) is the user's alone,
    // also where an earlier version left it open, and whatever the agent's own file allows.
    void theHookFolderIsPrivate() {
        test::TempHome home;
        home.write(".codex/config.toml", kCodexConfig);
        QVERIFY(::chmod(QFile::encodeName(home.filePath(".codex/config.toml")).constData(), 0644) == 0);
        home.write(".vestrel/events.jsonl", "");
        home.write(".vestrel/codex_notify_backup.toml", "notify = [\"x\"]");
        QVERIFY(::chmod(QFile::encodeName(home.filePath(".vestrel")).constData(), 0755) == 0);
        for (const char* name : {".vestrel/events.jsonl", ".vestrel/codex_notify_backup.toml"})
            QVERIFY(::chmod(QFile::encodeName(home.filePath(name)).constData(), 0644) == 0);

        HooksManager hooks;
        QCOMPARE(modeOf(home.filePath(".vestrel")), 0700);
        QCOMPARE(modeOf(hooks.eventsPath()), 0600);
        QCOMPARE(modeOf(hooks.hookHelperPath()), 0600);
        QCOMPARE(modeOf(home.filePath(".vestrel/codex_notify_backup.toml")), 0600);
        hooks.installHooks(ProviderMode::codex);
        QVERIFY(hooks.isCodexInstalled());
        QCOMPARE(modeOf(hooks.codexNotifyBackupPath()), 0600);
        QCOMPARE(modeOf(home.filePath(".vestrel/codex_notify_backup.toml")), 0600);
        QCOMPARE(modeOf(home.filePath(".codex/config.toml")), 0644); // the user's own file keeps its mode

        // The helper makes the events file for the user alone too.
        QVERIFY(QFile::remove(hooks.eventsPath()));
        QProcess helper;
        helper.start("/usr/bin/python3", {hooks.hookHelperPath(), "claude", "stop", "s-1", "/tmp"});
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(modeOf(hooks.eventsPath()), 0600);
    }
};

QUORVEL_TEST_GUILESS_MAIN(HooksManagerTest)

} // namespace hooks_manager_test

#include "test_hooks_manager.moc"
