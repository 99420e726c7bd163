#include "app/MenuBarViewModel.h"
#include "app/UpdaterViewModel.h"
#include "model/RelativeTime.h"
#include "support/TestMain.h"
#include "system/Preferences.h"

#include <QSignalSpy>
#include <QtTest>

namespace coordinator_settings_test {

using namespace quorvel;

// The coordinator's settings over the real preferences file of this test's HOME.
class CoordinatorSettingsTest : public QObject {
    Q_OBJECT

    Preferences m_preferences;

    void clearPreferences() {
        for (const char* key :
             {"resumeInBoard", "skipPermissions", "providerMode", "preferredProviderMode", "providerFilter",
              "projectIconStyle", "projectIconsVisible", "sessionIndicatorStyle", "buildToolPath",
              "buildToolName", "gitToolPath", "gitToolName", "runToolPreset", "showExperimentalWorktrees"})
            m_preferences.remove(QLatin1String(key));
    }

private slots:
    void init() { clearPreferences(); }

    void aFreshInstallationGetsTheLinuxDefaults() {
        MenuBarViewModel model;
        QVERIFY(model.settings()->resumeInBoard());
        QVERIFY(!model.settings()->skipPermissions());
        QCOMPARE(model.settings()->providerMode(), ProviderMode::claude);
        QCOMPARE(model.settings()->providerFilter(), Provider::claude);
        QCOMPARE(model.settings()->projectIconStyle(), ProjectIconStyle::classic);
        QVERIFY(model.settings()->showProjectIcons());
        QCOMPARE(model.settings()->sessionIndicatorStyle(), SessionIndicatorStyle::rails);
        QCOMPARE(model.settings()->buildToolPath(), QStringLiteral("/usr/bin/code"));
        QCOMPARE(model.settings()->buildToolName(), QStringLiteral("VS Code"));
        QCOMPARE(model.settings()->gitToolPath(), QStringLiteral("/usr/bin/gitk"));
        QCOMPARE(model.settings()->gitToolName(), QStringLiteral("gitk"));
        QCOMPARE(model.settings()->runToolPreset(), RunToolPreset::web);
        QVERIFY(!model.settings()->showExperimentalWorktrees());
        QCOMPARE(m_preferences.value(QStringLiteral("projectIconsVisible")), QVariant(true));
        QCOMPARE(m_preferences.value(QStringLiteral("showExperimentalWorktrees")), QVariant(false));
        QVERIFY(!m_preferences.contains(QStringLiteral("providerMode")));
        QVERIFY(!m_preferences.contains(QStringLiteral("buildToolPath")));
    }

    void storedValuesAreReadBack_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QVariantMap>("afterwards"); // keys and the values then on disk (null: absent)

        QTest::newRow("both with codex")
            << QVariantMap{{"providerMode", "both"}, {"providerFilter", "codex"}} << int(ProviderMode::both)
            << int(Provider::codex) << int(RunToolPreset::web) << QVariantMap{{"providerFilter", "codex"}};
        QTest::newRow("both with an unknown filter")
            << QVariantMap{{"providerMode", "both"}, {"providerFilter", "gpt"}} << int(ProviderMode::both)
            << int(Provider::claude) << int(RunToolPreset::web) << QVariantMap{{"providerFilter", "gpt"}};
        QTest::newRow("codex overrides a stored filter")
            << QVariantMap{{"providerMode", "codex"}, {"providerFilter", "claude"}}
            << int(ProviderMode::codex) << int(Provider::codex) << int(RunToolPreset::web)
            << QVariantMap{{"providerFilter", "claude"}};
        QTest::newRow("unknown mode and preset")
            << QVariantMap{{"providerMode", "all"}, {"runToolPreset", "make"}} << int(ProviderMode::claude)
            << int(Provider::claude) << int(RunToolPreset::web)
            << QVariantMap{{"providerMode", "all"}, {"runToolPreset", "make"}};
        QTest::newRow("stored preset")
            << QVariantMap{{"runToolPreset", "rust"}, {"showExperimentalWorktrees", true}}
            << int(ProviderMode::claude) << int(Provider::claude) << int(RunToolPreset::rust)
            << QVariantMap{{"runToolPreset", "rust"}, {"showExperimentalWorktrees", false}};
    }

    void storedValuesAreReadBack() {
        QFETCH(QVariantMap, stored);
        QFETCH(int, mode);
        QFETCH(int, filter);
        QFETCH(int, preset);
        QFETCH(QVariantMap, afterwards);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            m_preferences.setValue(it.key(), it.value());
        MenuBarViewModel model;
        QCOMPARE(int(model.settings()->providerMode()), mode);
        QCOMPARE(int(model.settings()->providerFilter()), filter);
        QCOMPARE(int(model.settings()->runToolPreset()), preset);
        QVERIFY(!model.settings()->showExperimentalWorktrees());
        for (auto it = afterwards.constBegin(); it != afterwards.constEnd(); ++it)
            QCOMPARE(m_preferences.value(it.key()), it.value());
    }

    void everyAssignmentIsWrittenButOnlyChangesAreAnnounced() {
        MenuBarViewModel model;
        QSignalSpy resume(model.settings(), &AppSettings::resumeInBoardChanged);
        m_preferences.remove(QStringLiteral("resumeInBoard"));
        model.settings()->setResumeInBoard(true);
        QCOMPARE(resume.count(), 0);
        QCOMPARE(m_preferences.value(QStringLiteral("resumeInBoard")), QVariant(true));

        QSignalSpy filter(model.settings(), &AppSettings::providerFilterChanged);
        model.settings()->setProviderFilter(Provider::codex); // mode claude: observed, not stored
        QCOMPARE(filter.count(), 1);
        QVERIFY(!m_preferences.contains(QStringLiteral("providerFilter")));

        model.settings()->setBuildToolPath(QStringLiteral("/opt/ide/bin/ide"));
        QCOMPARE(m_preferences.string(QStringLiteral("buildToolPath")), QStringLiteral("/opt/ide/bin/ide"));
    }

    void aChosenModeIsStoredAsTheModeAndThePreferredMode() {
        MenuBarViewModel model;
        QSignalSpy changed(model.settings(), &AppSettings::providerModeChanged);
        model.settings()->setProviderMode(ProviderMode::both);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_preferences.string(QStringLiteral("providerMode")), QStringLiteral("both"));
        QCOMPARE(m_preferences.string(QStringLiteral("preferredProviderMode")), QStringLiteral("both"));

        model.settings()->setProviderMode(ProviderMode::codex);
        QCOMPARE(m_preferences.string(QStringLiteral("preferredProviderMode")), QStringLiteral("codex"));

        // The same mode again is not announced, but is still written under both keys.
        m_preferences.remove(QStringLiteral("preferredProviderMode"));
        model.settings()->setProviderMode(ProviderMode::codex);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(m_preferences.string(QStringLiteral("preferredProviderMode")), QStringLiteral("codex"));

        MenuBarViewModel reopened;
        QCOMPARE(reopened.settings()->providerMode(), ProviderMode::codex);
    }

    void choosingAProjectResetsTheWorkspace() {
        MenuBarViewModel model;
        model.setSelectedMenuBarWorkspaceID(QStringLiteral("wt"));
        model.setSelectedProject(std::nullopt);
        QCOMPARE(model.selectedMenuBarWorkspaceID(), QStringLiteral("main"));
    }

    void updateCheckingIsUnavailableWithoutAFeed() {
        UpdaterBridge::Options noFeed;
        noFeed.feedUrl = QUrl();
        UpdaterViewModel updater(&m_preferences, noFeed);
        QVERIFY(!updater.canCheckForUpdates());
        QCOMPARE(updater.unavailableReason(),
                 QStringLiteral("Checking for updates is not available in this build of Quorvel."));
        updater.setAutomaticChecksEnabled(true);
        QVERIFY(updater.automaticChecksEnabled());
        QCOMPARE(m_preferences.value(QLatin1String(kAutomaticUpdateChecksKey)), QVariant(true));
        updater.setAutomaticChecksEnabled(false);
        QVERIFY(!UpdaterViewModel(&m_preferences, noFeed).automaticChecksEnabled());
    }

    void relativeTimes_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("future") << qint64(-30) << "now";
        QTest::newRow("59 s") << qint64(59) << "now";
        QTest::newRow("60 s") << qint64(60) << "1m";
        QTest::newRow("3599 s") << qint64(3599) << "59m";
        QTest::newRow("3600 s") << qint64(3600) << "1h";
        QTest::newRow("86399 s") << qint64(86399) << "23h";
        QTest::newRow("86400 s") << qint64(86400) << "1d";
    }

    void relativeTimes() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(relativeTimeString(now.addSecs(-secondsAgo), now), text);
    }

    void titlesAndSubtitles_data() {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("subtitle"); // "-" none

        const QString fifty(50, QLatin1Char('a'));
        const QString fiftyOne(51, QLatin1Char('b'));
        QTest::newRow("custom name of 50") << QVariantMap{{"customName", fifty}} << fifty << false << "-";
        QTest::newRow("custom name of 51")
            << QVariantMap{{"customName", fiftyOne}} << QString(47, QLatin1Char('b')) + "…" << false << "-";
        QTest::newRow("blank custom name falls through")
            << QVariantMap{{"customName", "   "}, {"sessionMemoryTitle", "Memory"}} << "Memory" << false
            << "-";
        QTest::newRow("named with memory title") << QVariantMap{{"customName", "Mine"},
                                                                {"sessionMemoryTitle", "Memory"},
                                                                {"firstUserMessage", "hello"}}
                                                 << "Mine" << false << "Memory";
        QTest::newRow("named without memory title")
            << QVariantMap{{"customName", "Mine"}, {"firstUserMessage", "hello\nthere"}} << "Mine" << false
            << "hello";
        QTest::newRow("memory title, then first message")
            << QVariantMap{{"sessionMemoryTitle", "Memory"}, {"firstUserMessage", "hello"}} << "Memory"
            << false << "hello";
        QTest::newRow("pasted marker removed")
            << QVariantMap{{"firstUserMessage", "[Pasted text #1 +20 lines] fix the login"}}
            << "fix the login" << false << "-";
        QTest::newRow("only markers skipped")
            << QVariantMap{{"firstUserMessage", "[Pasted text #1 +20 lines]"}, {"displayText", "shown"}}
            << "shown" << true << "-";
        QTest::newRow("first line of 90 characters")
            << QVariantMap{{"firstUserMessage", QString(90, QLatin1Char('c')) + "\nsecond"}}
            << QString(77, QLatin1Char('c')) + "…" << false << "-";
        QTest::newRow("nothing at all") << QVariantMap{} << "Session abcdef01…" << true << "-";
    }

    void titlesAndSubtitles() {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, title);
        QFETCH(bool, fallback);
        QFETCH(QString, subtitle);
        MenuBarViewModel model;
        AgentSession s;
        s.id = QStringLiteral("abcdef0123456789");
        s.projectPath = QStringLiteral("/nowhere");
        s.displayText = fields.value("displayText").toString();
        for (const char* key : {"customName", "sessionMemoryTitle", "firstUserMessage"}) {
            if (!fields.contains(QLatin1String(key)))
                continue;
            const QString value = fields.value(QLatin1String(key)).toString();
            if (qstrcmp(key, "customName") == 0)
                s.customName = value;
            else if (qstrcmp(key, "sessionMemoryTitle") == 0)
                s.sessionMemoryTitle = value;
            else
                s.firstUserMessage = value;
        }
        QCOMPARE(model.sessionDisplayTitle(s), title);
        QCOMPARE(model.usesFallbackTitle(s), fallback);
        QCOMPARE(model.sessionSubtitle(s).value_or(QStringLiteral("-")), subtitle);
    }
};

QUORVEL_TEST_MAIN(CoordinatorSettingsTest)

} // namespace coordinator_settings_test

#include "test_coordinator_settings.moc"
