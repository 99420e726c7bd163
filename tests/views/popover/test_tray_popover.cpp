// The popover as the app opens it from its tray icon, with the app's own windows: a click toggles
// it, and its buttons bring the board and the settings forward after closing it.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "support/AgentHomeBuilder.h"
#include "support/TestMain.h"
#include "system/HomeDirectory.h"
#include "views/common/ReminderSheet.h"
#include "views/popover/MenuBarPopover.h"
#include "views/scenes/ApplicationScenes.h"

#include <QAbstractButton>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

namespace tray_popover_test {

using namespace quorvel;
using namespace quorvel::test;

class TrayPopoverTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void aTrayClickTogglesThePopoverAndItsButtonsOpenWindows() {
        AgentHomeBuilder home(homeDirectory());
        home.addPrompt(QStringLiteral("tray-1"), m_dir.path(), QStringLiteral("Look at the tray"),
                       QDateTime::currentDateTimeUtc().addSecs(-30));
        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("tray.sqlite")));
        QVERIFY2(app, qPrintable(error));
        ApplicationScenes scenes(app.get());
        QTRY_VERIFY_WITH_TIMEOUT(!app->coordinator()->filteredSessions().isEmpty(), 10000);
        scenes.boardWindow()->close();
        QTRY_VERIFY(!scenes.boardWindow());

        QVERIFY(!scenes.popover());
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        MenuBarPopover* popover = scenes.popover();
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->objectName(), QStringLiteral("menu-bar-popover"));
        QCOMPARE(popover->windowKind(), MenuBarPopover::WindowKind::popup); // offscreen is no Wayland
        QVERIFY(popover->windowFlags().testFlag(Qt::Popup));
        QCOMPARE(popover->width(), 380);
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!popover->isVisible());
        // The context menu's click is not a trigger.
        QTest::qWait(MenuBarPopover::kReopenGuardMs + 50);
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Context);
        QVERIFY(!popover->isVisible());
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(popover->isVisible());

        QAbstractButton* board = nullptr;
        for (QAbstractButton* button : popover->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String("Board"))
                board = button;
        QVERIFY(board);
        QTest::mouseClick(board, Qt::LeftButton);
        QVERIFY(!popover->isVisible());
        QVERIFY(scenes.boardWindow() && scenes.boardWindow()->isVisible());

        // "Remind Me at…" goes through the board: it opens with the reminder sheet for the session.
        scenes.boardWindow()->close();
        QTRY_VERIFY(!scenes.boardWindow());
        QTest::qWait(MenuBarPopover::kReopenGuardMs + 50);
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(popover->isVisible());
        QMenu* menu =
            popover->showSessionMenu(QStringLiteral("tray-1"), popover->mapToGlobal(QPoint(20, 150)));
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Remind Me at…"))
                action->trigger();
        QVERIFY(!popover->isVisible());
        BoardWindow* window = scenes.boardWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!app->coordinator()->pendingReminderTarget()); // taken by the board
        QVERIFY(window->reminderTarget() && window->reminderTarget()->session());
        QCOMPARE(window->reminderTarget()->session()->id, QStringLiteral("tray-1"));
        QTRY_VERIFY(window->findChild<ReminderSheet*>() && window->findChild<ReminderSheet*>()->isVisible());
        window->findChild<ReminderSheet*>()->reject();

        // Resuming in the board selects the session there.
        QTest::qWait(MenuBarPopover::kReopenGuardMs + 50);
        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(popover->isVisible());
        popover->resumeSession(*app->coordinator()->session(QStringLiteral("tray-1")));
        QVERIFY(!popover->isVisible());
        QTRY_COMPARE(scenes.boardWindow()->boardViewModel()->selectedSessionIDs(),
                     QSet<QString>{QStringLiteral("claude:tray-1")});
    }

    void onlyNativeWaylandGetsAToolWindow_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("tool");
        QTest::newRow("x11") << "xcb" << false;
        QTest::newRow("wayland") << "wayland" << true;
        QTest::newRow("wayland, egl") << "wayland-egl" << true;
        QTest::newRow("offscreen") << "offscreen" << false;
    }
    void onlyNativeWaylandGetsAToolWindow() {
        QFETCH(QString, platform);
        QFETCH(bool, tool);
        QCOMPARE(MenuBarPopover::windowKindFor(platform) == MenuBarPopover::WindowKind::tool, tool);
    }
};

QUORVEL_TEST_MAIN(TrayPopoverTest)

} // namespace tray_popover_test

#include "test_tray_popover.moc"
