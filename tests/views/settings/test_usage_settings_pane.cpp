// The "Claude Usage" settings pane driven as the user does: what it shows for the stored choices,
// that showing it writes nothing, that each control writes at once, and the sign-in check it runs
// on show.
#include "support/NamedWidgets.h"
#include "support/TestMain.h"
#include "views/settings/UsageSettingsPane.h"

#include "support/PrivateSessionBus.h"
#include "system/Preferences.h"
#include "usage/UsageTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace usage_settings_pane_test {

using namespace quorvel;
using namespace quorvel::test;

class UsageSettingsPaneTest : public QObject {
    Q_OBJECT
    PrivateSessionBus m_bus;

private slots:
    void showsStoredChoicesWithoutWriting() {
        TempHome home;
        Preferences preferences(home.filePath("config/prefs.json"));
        preferences.setValue(kUsageRefreshIntervalKey, 450); // written by hand: no option
        preferences.setValue(kUsageDisplayStyleKey, "hairline");
        preferences.setValue(kUsageNotify90Key, true);
        UsageService service(&preferences, UsageService::Options{QUrl("https://api.example.com"), {}});
        UsageSettingsPane pane(&service);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        auto* show = named<QCheckBox>(&pane, "Show usage in tray popover");
        QVERIFY(show && !show->isChecked());
        QVERIFY(!named<QWidget>(&pane, "Display style")->isVisibleTo(&pane));
        QCOMPARE(named<QComboBox>(&pane, "Refresh interval")->currentIndex(), -1);
        QVERIFY(named<QCheckBox>(&pane, "90% usage")->isChecked());
        QVERIFY(!named<QCheckBox>(&pane, "75% usage")->isChecked());
        QTest::qWait(100);
        // Nothing written by filling the pane.
        QVERIFY(!preferences.contains(kShowUsageKey));
        QVERIFY(!preferences.contains(kUsageNotify75Key));
        QCOMPARE(preferences.value(kUsageRefreshIntervalKey).toInt(), 450);

        // Switched on: the style row appears with the stored style chosen, polling starts.
        show->click();
        QVERIFY(service.showUsage());
        QVERIFY(service.isPolling());
        QCOMPARE(preferences.value(kShowUsageKey), QVariant(true));
        QVERIFY(named<QWidget>(&pane, "Display style")->isVisible());
        QVERIFY(named<QAbstractButton>(&pane, "Hairline")->isChecked());
        named<QAbstractButton>(&pane, "Hero")->click();
        QCOMPARE(preferences.string(kUsageDisplayStyleKey), QString("hero"));

        auto* interval = named<QComboBox>(&pane, "Refresh interval");
        interval->setCurrentIndex(3);
        emit interval->activated(3);
        QCOMPARE(service.refreshIntervalSeconds(), 1800);
        QCOMPARE(preferences.value(kUsageRefreshIntervalKey).toInt(), 1800);

        named<QCheckBox>(&pane, "75% usage")->click();
        QCOMPARE(preferences.value(kUsageNotify75Key), QVariant(true));
        show->click();
        QVERIFY(!service.isPolling());
        QVERIFY(!named<QWidget>(&pane, "Display style")->isVisibleTo(&pane));
        QCOMPARE(preferences.string(kUsageDisplayStyleKey), QString("hero")); // the style stays
    }

    void signInStateOnShow_data() {
        QTest::addColumn<int>("credentials"); // 0 none, 1 valid, 2 expired
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("hint");
        QTest::newRow("none") << 0 << "Not connected"
                              << "Install Claude Code and run `claude login` to enable usage tracking.";
        QTest::newRow("signed in") << 1 << "Connected via Claude Code" << QString();
        QTest::newRow("expired") << 2 << "Token expired"
                                 << "Your Claude Code token has expired. Run `claude login` to refresh it.";
    }
    void signInStateOnShow() {
        QFETCH(int, credentials);
        QFETCH(QString, badge);
        QFETCH(QString, hint);
        TempHome home;
        if (credentials)
            writeCredentials(home, "tok-pane", credentials == 2);
        Preferences preferences(home.filePath("config/prefs.json"));
        GitHubTestServer server;
        UsageService service(&preferences, UsageService::Options{server.url(), {}});
        UsageSettingsPane pane(&service);
        QCOMPARE(pane.authBadge()->text(), QString("Checking…"));
        pane.show();
        QVERIFY(waitUntil([&] { return pane.authBadge()->text() == badge; }));
        auto* hintLabel = pane.findChild<QLabel*>("usage-auth-hint");
        QCOMPARE(hintLabel->isVisible(), !hint.isEmpty());
        if (!hint.isEmpty())
            QCOMPARE(hintLabel->text(), hint);
        QVERIFY(server.requests().isEmpty()); // a state check, not a fetch
        QVERIFY(!service.usageData());
    }

    void refusedRequestIsTold() {
        TempHome home;
        writeCredentials(home, "tok-refused");
        Preferences preferences(home.filePath("config/prefs.json"));
        GitHubTestServer server;
        server.overrideReply("GET", kUsagePath, CannedReply::json(401, QJsonObject{}));
        server.overrideReply("POST", kMessagesPath, CannedReply::json(401, QJsonObject{}));
        UsageService service(&preferences, UsageService::Options{server.url(), {}});
        UsageSettingsPane pane(&service);
        pane.show();
        auto* error = pane.findChild<QLabel*>("usage-error");
        QVERIFY(error->isHidden());
        service.fetchUsage();
        QVERIFY(waitUntil([&] { return error->isVisible(); }));
        QCOMPARE(error->text(), QString("The usage server refused the request (HTTP 401)."));
    }
};

QUORVEL_TEST_MAIN(UsageSettingsPaneTest)

} // namespace usage_settings_pane_test

#include "test_usage_settings_pane.moc"
