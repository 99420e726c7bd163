// The Sessions pane: scrollback applied to live terminals, the tracking hooks installed into and
// taken out of real agent files, and the display and staleness controls.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "sessions/HooksManager.h"
#include "sessions/SessionMonitor.h"
#include "support/FakeTerminalView.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/settings/SessionsSettingsLogic.h"
#include "views/settings/SessionsSettingsPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace sessions_pane_test {

using namespace quorvel;
using namespace quorvel::test;

void selectData(QComboBox* box, const QVariant& data) {
    const int index = box->findData(data);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
}

QPushButton* trackingButton(QWidget* pane) {
    for (const QString& text : {QStringLiteral("Install Tracking"), QStringLiteral("Uninstall")})
        if (auto* button = named<QPushButton>(pane, text))
            return button;
    return nullptr;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SessionsPaneTest : public QObject {
    Q_OBJECT

private slots:
    void scrollbackReachesLiveTerminals() {
        SettingsFixture fixture;
        QList<QPointer<FakeTerminalView>> views;
        EmbeddedTerminalManager terminals(fixture.coordinator->preferences(), [&views] {
            auto* view = new FakeTerminalView;
            views.append(view);
            return view;
        });
        for (const char* key : {"claude:a", "claude:b", "claude:c"})
            terminals.terminalView(TerminalLaunchSpec{}, QString::fromLatin1(key));
        QCOMPARE(views.size(), 3);
        for (const auto& view : views)
            QCOMPARE(view->scrollbackLines(), 5000);

        SessionsSettingsPane pane(fixture.coordinator.get(), &terminals);
        pane.show();
        auto* scrollback = named<QComboBox>(&pane, QStringLiteral("Scrollback buffer"));
        QVERIFY(scrollback);
        QCOMPARE(scrollback->currentData().toInt(), 5000);
        QCOMPARE(scrollback->count(), 3);
        QVERIFY(scrollback->itemText(2).endsWith(QStringLiteral(" lines")));

        selectData(scrollback, 10000);
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("terminalScrollbackLines")).toInt(), 10000);
        for (const auto& view : views)
            QCOMPARE(view->scrollbackChanges, (QList<int>{5000, 10000}));
        for (const auto& entry : terminals.terminals())
            QCOMPARE(entry->scrollbackLines, 10000);

        // A terminal already at the new size is left alone.
        const auto entry = terminals.terminals().value(QStringLiteral("claude:b"));
        entry->terminal->setScrollbackLines(20000);
        entry->scrollbackLines = 20000;
        selectData(scrollback, 20000);
        QCOMPARE(views[1]->scrollbackChanges, (QList<int>{5000, 10000, 20000}));
        QCOMPARE(views[0]->scrollbackChanges, (QList<int>{5000, 10000, 20000}));
        QCOMPARE(views[2]->scrollbackChanges.size(), 3);

        // A terminal made later takes the stored size.
        terminals.terminalView(TerminalLaunchSpec{}, QStringLiteral("claude:d"));
        QCOMPARE(views.last()->scrollbackLines(), 20000);
    }

    void trackingOnRealAgentFiles() {
        SettingsFixture fixture;
        const QByteArray original =
            "{\n  \"model\": \"opus\",\n  \"permissions\": {\"allow\": [\"Bash(ls)\"]}\n}\n";
        const QString settings = fixture.home.write(QStringLiteral(".claude/settings.json"), original);
        HooksManager* hooks = fixture.coordinator->hooksManager();
        hooks->refreshHookStatus();
        fixture.coordinator->settings()->setProviderMode(ProviderMode::claude);
        SessionsSettingsPane pane(fixture.coordinator.get());
        pane.show();
        QVERIFY(named(&pane, QStringLiteral("Claude Code tracking not installed")));
        QVERIFY(!named(&pane, QStringLiteral("Codex tracking not installed"))); // no ~/.codex
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Install Tracking"));

        trackingButton(&pane)->click();
        QVERIFY(hooks->isClaudeInstalled());
        const QByteArray installed = readFile(settings);
        QVERIFY(installed.contains("\"model\": \"opus\""));
        QVERIFY(installed.contains("Bash(ls)"));
        QVERIFY(installed.contains(hooks->hookHelperPath().toUtf8()));
        QVERIFY(named(&pane, QStringLiteral("Claude Code tracking installed")));
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Uninstall"));

        // With ~/.codex the Codex row appears in the modes that cover Codex only.
        QDir().mkpath(fixture.home.filePath(QStringLiteral(".codex")));
        QVERIFY(!named(&pane, QStringLiteral("Codex tracking not installed")));
        fixture.coordinator->settings()->setProviderMode(ProviderMode::both);
        QVERIFY(named(&pane, QStringLiteral("Codex tracking not installed")));
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Install Tracking"));
        fixture.coordinator->settings()->setProviderMode(ProviderMode::claude);
        QVERIFY(!named(&pane, QStringLiteral("Codex tracking not installed")));
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Uninstall"));
        // A Codex user sees Codex alone, and the button that installs it.
        fixture.coordinator->settings()->setProviderMode(ProviderMode::codex);
        QVERIFY(named(&pane, QStringLiteral("Codex tracking not installed")));
        QVERIFY(!named(&pane, QStringLiteral("Claude Code tracking installed")));
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Install Tracking"));

        // In both mode the install covers both agents.
        fixture.coordinator->settings()->setProviderMode(ProviderMode::both);
        trackingButton(&pane)->click();
        QVERIFY(hooks->isCodexInstalled());
        QVERIFY(readFile(fixture.home.filePath(QStringLiteral(".codex/config.toml"))).contains("notify"));
        QVERIFY(named(&pane, QStringLiteral("Codex tracking installed")));

        // "Uninstall" takes out both, and the Claude file is as it was.
        trackingButton(&pane)->click();
        QVERIFY(!hooks->isClaudeInstalled());
        QVERIFY(!hooks->isCodexInstalled());
        QCOMPARE(readFile(settings), original);
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Install Tracking"));
    }

    void trackingErrorIsShownAndTheFileKept() {
        SettingsFixture fixture;
        const QByteArray broken = "{ \"model\": \"opus\", ";
        const QString settings = fixture.home.write(QStringLiteral(".claude/settings.json"), broken);
        fixture.coordinator->settings()->setProviderMode(ProviderMode::claude);
        SessionsSettingsPane pane(fixture.coordinator.get());
        pane.show();
        QWidget* error = pane.findChild<QWidget*>(QStringLiteral("trackingError"));
        QVERIFY(error->isHidden());
        trackingButton(&pane)->click();
        QVERIFY(fixture.coordinator->hooksManager()->lastError());
        QVERIFY(!error->isHidden());
        QCOMPARE(error->accessibleName(), *fixture.coordinator->hooksManager()->lastError());
        QCOMPARE(readFile(settings), broken);
        QCOMPARE(trackingButton(&pane)->text(), QStringLiteral("Install Tracking"));
    }

    void trackingButtonChoice_data() {
        QTest::addColumn<bool>("claudeFolder");
        QTest::addColumn<bool>("codexFolder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("installClaude");
        QTest::addColumn<int>("action");
        const int install = int(TrackingAction::install), uninstall = int(TrackingAction::uninstall),
                  none = int(TrackingAction::none);
        QTest::newRow("no folders: no button") << false << false << int(ProviderMode::both) << false << none;
        QTest::newRow("claude mode, codex folder, claude in")
            << true << true << int(ProviderMode::claude) << true << uninstall;
        QTest::newRow("both, only claude in") << true << true << int(ProviderMode::both) << true << install;
        QTest::newRow("claude folder, nothing in")
            << true << false << int(ProviderMode::claude) << false << install;
        QTest::newRow("codex mode without its folder, claude in")
            << true << false << int(ProviderMode::codex) << true << none;
        QTest::newRow("codex mode, codex folder only")
            << false << true << int(ProviderMode::codex) << false << install;
    }
    void trackingButtonChoice() {
        QFETCH(bool, claudeFolder);
        QFETCH(bool, codexFolder);
        QFETCH(int, mode);
        QFETCH(bool, installClaude);
        QFETCH(int, action);
        TempHome home;
        if (claudeFolder)
            QDir().mkpath(home.filePath(QStringLiteral(".claude")));
        if (codexFolder)
            QDir().mkpath(home.filePath(QStringLiteral(".codex")));
        HooksManager hooks;
        if (installClaude)
            hooks.installHooks(ProviderMode::claude);
        QCOMPARE(int(trackingAction(hooks, static_cast<ProviderMode>(mode))), action);
    }

    void displayAndStaleness() {
        SettingsFixture fixture;
        SessionsSettingsPane pane(fixture.coordinator.get());
        pane.show();
        auto* slider = named<QSlider>(&pane, QStringLiteral("Staleness threshold"));
        auto* value = pane.findChild<QLabel*>(QStringLiteral("stalenessValue"));
        QCOMPARE(value->text(), QStringLiteral("120"));
        QCOMPARE(slider->minimum() * 15, 15);
        QCOMPARE(slider->maximum() * 15, 480);
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(fixture.coordinator->sessionMonitor()->stalenessThresholdMinutes(), 135.0);
        QCOMPARE(value->text(), QStringLiteral("135"));

        auto* icons = named<QCheckBox>(&pane, QStringLiteral("Show project icons"));
        auto* style = named<QComboBox>(&pane, QStringLiteral("Project icon style"));
        auto* preview = pane.findChild<QLabel*>(QStringLiteral("iconPreview"));
        const QString classic = preview->text();
        QVERIFY(classic.startsWith(QStringLiteral("Preview: ")));
        QCOMPARE(classic.split(QLatin1Char(' ')).size(), 4);
        style->setCurrentIndex(style->findText(QStringLiteral("Monochrome")));
        QCOMPARE(fixture.coordinator->settings()->projectIconStyle(), ProjectIconStyle::monochrome);
        QCOMPARE(fixture.storedPreferences().value(QStringLiteral("projectIconStyle")).toString(),
                 QStringLiteral("monochrome"));
        QVERIFY(preview->text() != classic);
        icons->click();
        QVERIFY(!fixture.coordinator->settings()->showProjectIcons());
        QVERIFY(!style->isVisibleTo(&pane));

        // Choosing the recency that is shown refreshes again.
        auto* recency = named<QComboBox>(&pane, QStringLiteral("Show sessions from"));
        SessionMonitor* monitor = fixture.coordinator->sessionMonitor();
        QTest::qWait(50);
        QTRY_VERIFY(!monitor->isRefreshing());
        QSignalSpy applied(monitor, &SessionMonitor::refreshApplied);
        emit recency->activated(recency->currentIndex());
        QVERIFY(applied.wait(10000));
        QCOMPARE(monitor->recencyFilter(), SessionRecency::lastDay);
    }
};

QUORVEL_TEST_MAIN(SessionsPaneTest)

} // namespace sessions_pane_test

#include "test_sessions_pane.moc"
