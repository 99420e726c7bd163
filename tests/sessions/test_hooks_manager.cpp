#include "sessions/HooksManager.h"
#include "sessions/TomlNotifyEditing.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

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

Json parsed(const QByteArray& bytes) {
    return Json::parse(bytes.toStdString());
}

QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& item : object.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}

QStringList commandsOf(const Json& groups) {
    QStringList commands;
    for (const Json& group : groups)
        for (const Json& hook : group.at("hooks"))
            commands.append(QString::fromStdString(hook.at("command").get<std::string>()));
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

QJsonArray backupOf(const test::TempHome& home) {
    return QJsonDocument::fromJson(home.read(".vestrel/codex_notify_backup.json")).array();
}

} // namespace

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

        const Json root = parsed(home.read(".claude/settings.json"));
        QCOMPARE(keysOf(root),
                 (QStringList{"model", "permissions", "hooks", "alwaysThinkingEnabled", "env"}));
        QCOMPARE(keysOf(root.at("env")), (QStringList{"Z", "A"}));
        QCOMPARE(keysOf(root.at("hooks")),
                 (QStringList{"Stop", "PreToolUse", "SessionStart", "Notification"}));
        // Another tool's group stays first; installing twice leaves one group of ours per event.
        QCOMPARE(commandsOf(root.at("hooks").at("Stop")),
                 (QStringList{"notify-send done", hooks.claudeHookCommand("stop")}));
        QCOMPARE(commandsOf(root.at("hooks").at("SessionStart")),
                 QStringList{hooks.claudeHookCommand("session_start")});
        QCOMPARE(commandsOf(root.at("hooks").at("Notification")),
                 QStringList{hooks.claudeHookCommand("notification")});
        QCOMPARE(root.at("hooks").at("SessionStart").at(0).at("matcher"), Json("*"));
        QCOMPARE(keysOf(root.at("hooks").at("Stop").at(1)), (QStringList{"matcher", "hooks"}));

        hooks.uninstallClaudeHooks();
        QVERIFY(!hooks.lastError());
        QVERIFY(!hooks.isClaudeInstalled());
        QCOMPARE(installedSpy.count(), 2);
        QCOMPARE(home.read(".claude/settings.json"), kSettings);
    }

    void claudeUninstallTakesEveryMarkedGroup() {
        test::TempHome home;
        // An older version's group under another event, and a foreign command that mentions the marker word.
        home.write(".claude/settings.json", R"({"hooks": {"UserPromptSubmit": [{"matcher": "*", "hooks": [
            {"type": "command", "command": "python3 ~/.vestrel/old.py"}]}],
            "Stop": [{"hooks": [{"type": "command", "command": "run-vestrel-tool"}]}]}, "z": 1})");
        HooksManager hooks;
        QVERIFY(hooks.isClaudeInstalled());
        hooks.uninstallClaudeHooks();
        QVERIFY(!hooks.isClaudeInstalled());
        const Json root = parsed(home.read(".claude/settings.json"));
        QCOMPARE(root, Json::parse(R"({"z": 1})"));
        HooksManager reread;
        QVERIFY(!reread.isClaudeInstalled());
    }

    void unusableClaudeSettingsAreNeverRewritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not json") << QByteArray("{\"hooks\": {\n  // my comment\n}}");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("hooks a list") << QByteArray(R"({"hooks": []})");
        QTest::newRow("event an object") << QByteArray(R"({"hooks": {"Stop": {"matcher": "*"}}})");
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

        hooks.uninstallClaudeHooks();
        QCOMPARE(home.read(".claude/settings.json"), contents);
    }

    void missingOrEmptyClaudeSettingsAreCreated() {
        test::TempHome home;
        QDir().mkpath(home.filePath(".claude"));
        HooksManager hooks;
        hooks.installHooks(ProviderMode::claude);
        const Json root = parsed(home.read(".claude/settings.json"));
        QCOMPARE(keysOf(root.at("hooks")), (QStringList{"SessionStart", "Notification", "Stop"}));
        hooks.uninstallClaudeHooks();
        QCOMPARE(parsed(home.read(".claude/settings.json")), Json::object());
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
        QTest::addColumn<bool>("restoredByteForByte");
        QTest::newRow("header with a trailing comment")
            << QByteArray("model = \"o3\"\n\n[mcp_servers.docs] # docs\ncommand = \"docs-server\"\n")
            << QStringList{} << true;
        QTest::newRow("header-like lines inside a multi-line string")
            << QByteArray("prompt = '''\n[IMPORTANT]\nnotify = [\"x\"]\n'''\n\n[tui]\nnotifications = true\n")
            << QStringList{} << true;
        QTest::newRow("array rows that look like headers")
            << QByteArray("matrix = [\n  [\"a\", \"b\"],\n  [\"c\", \"d\"]\n]\n\n[tui]\nx = 1\n")
            << QStringList{} << true;
        QTest::newRow("quoted key") << QByteArray("\"notify\" = [\"notify-send\", \"hi\"]\nmodel = \"o3\"\n")
                                    << QStringList{"notify-send", "hi"} << false;
        QTest::newRow("key-like line in a string above the real key")
            << QByteArray(
                   "prompt = \"\"\"\nnotify = [\"not-mine\"]\n\"\"\"\nnotify = [\"notify-send\", \"done\"]\n")
            << QStringList{"notify-send", "done"} << true;
        QTest::newRow("multi-line command with comments")
            << QByteArray(
                   "notify = [ # mine\n  'notify-send', # the program\n  \"a ] b\",\n]\n[tui]\nx = 1\n")
            << QStringList{"notify-send", "a ] b"} << false;
        QTest::newRow("indented header after dotted keys")
            << QByteArray("tui.theme = \"dark\"\n  [profiles.fast]\n  model = \"o4\"\n") << QStringList{}
            << true;
        QTest::newRow("array of tables first")
            << QByteArray("[[skills]]\nname = \"x\"\n") << QStringList{} << true;
        QTest::newRow("notify only inside a table")
            << QByteArray("model = \"o3\"\n[profiles.quiet]\nnotify = [\"true\"]\n") << QStringList{} << true;
        QTest::newRow("crlf line ends")
            << QByteArray("model = \"o3\"\r\n\r\n[tui]\r\nx = 1\r\n") << QStringList{} << true;
        QTest::newRow("byte order mark, key on the first line")
            << QByteArray("\xef\xbb\xbfnotify = [\"notify-send\"]\n[tui]\nx = 1\n")
            << QStringList{"notify-send"} << true;
        QTest::newRow("no final line break") << QByteArray("model = \"o3\" # last") << QStringList{} << true;
        QTest::newRow("multi-line string items")
            << QByteArray("notify = [\"\"\"notify-send\"\"\", '''\ndone''']\n")
            << QStringList{"notify-send", "done"} << false;
    }
    void codexNotifyLandsAtTheTopLevel() {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, userCommand);
        QFETCH(bool, restoredByteForByte);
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
        const QByteArray restored = home.read(".codex/config.toml");
        if (restoredByteForByte)
            QCOMPARE(restored, contents);
        QCOMPARE(tomlNotify(restored), userCommand);
        QVERIFY(tomlWithoutNotify(restored) == tomlWithoutNotify(contents));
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
        const Json cleaned = parsed(home.read(".codex/hooks.json"));
        QCOMPARE(cleaned, Json::parse(R"({"version": 1, "hooks": {"Stop": [{"hooks": [
            {"type": "command", "command": "keep-me"}]}]}, "after": true})"));

        // A file without anything of the app's is not rewritten at all.
        home.write(".codex/hooks.json", untouched);
        hooks.uninstallCodexNotify();
        QCOMPARE(home.read(".codex/hooks.json"), untouched);
    }
};

QTEST_GUILESS_MAIN(HooksManagerTest)
#include "test_hooks_manager.moc"
