// The usage panel opened from the tray popover, on X11 (an Xvfb display the test starts for
// itself): the popover is a real pop-up window there, and a click in the panel's own window must
// neither close the popover nor, with it, the panel.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "usage/UsageService.h"
#include "usage/UsageTestSupport.h"
#include "views/popover/MenuBarPopover.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsageStatusStrip.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace usage_panel_in_popover_test {

using namespace quorvel;
using namespace quorvel::test;

class UsagePanelInPopoverTest : public QObject {
    Q_OBJECT

private slots:
    void clicksInThePanelKeepThePopoverOpen() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
            QVERIFY2(!xvfb.isEmpty(), "xvfb-run is needed (package xvfb)");
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            child.setProcessEnvironment(environment);
            const quorvel::test::TestCommand command =
                quorvel::test::thisTest({QStringLiteral("clicksInThePanelKeepThePopoverOpen")});
            child.start(xvfb, QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                          QStringLiteral("-screen 0 1600x1000x24"), command.program} +
                                  command.arguments);
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
            QVERIFY2(child.exitCode() == 0, output.constData());
            const QByteArray passLine = QByteArray("PASS   : ") + metaObject()->className() +
                                        "::clicksInThePanelKeepThePopoverOpen()";
            QVERIFY2(output.contains(passLine), output.constData());
            return;
        }

        TempHome home;
        GitHubTestServer server;
        writeCredentials(home, QStringLiteral("tok-x11"));
        const QString reset = QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString(Qt::ISODate);
        server.overrideReply("GET", kUsagePath, usageBody(42, 81, reset, reset));
        qputenv("QUORVEL_USAGE_API_URL", server.url().toString().toUtf8());
        QTemporaryDir store;
        QString error;
        auto app = QuorvelApp::create(&error, store.filePath(QStringLiteral("x11.sqlite")));
        QVERIFY2(app, qPrintable(error));
        ApplicationScenes scenes(app.get());
        UsageService* usage = app->coordinator()->usageService();
        usage->setShowUsage(true);
        usage->fetchUsage();
        QTRY_VERIFY_WITH_TIMEOUT(usage->usageData().has_value(), 10000);
        if (scenes.boardWindow())
            scenes.boardWindow()->close();

        emit scenes.trayIcon()->activated(QSystemTrayIcon::Trigger);
        MenuBarPopover* popover = scenes.popover();
        QVERIFY(popover);
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QCOMPARE(QApplication::activePopupWidget(), popover);
        auto* strip = popover->findChild<UsageStatusStrip*>();
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        UsageDetailPanelManager* manager = UsageDetailPanelManager::shared();
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY(manager->isVisible());
        QWidget* panel = manager->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(!panel->geometry().intersects(popover->geometry())); // its own place beside the popover

        // A click on the panel's text, through the panel's window as the display delivers it.
        auto* content = panel->findChild<UsageDetailPanelContent*>();
        QVERIFY(content);
        const QPoint onText = content->sessionRow()->mapTo(panel, content->sessionRow()->rect().center());
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, onText);
        QTest::qWait(50);
        QVERIFY(popover->isVisible());
        QVERIFY(manager->isVisible());
        QVERIFY(panel->isVisible());

        // The panel's own Close button still works, and only closes the panel.
        QToolButton* close = nullptr;
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->accessibleName() == QLatin1String("Close"))
                close = button;
        QVERIFY(close);
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(panel, close->rect().center()));
        QTRY_VERIFY(!manager->isVisible());
        QVERIFY(!panel->isVisible());
        QVERIFY(popover->isVisible());

        // A click elsewhere still closes the popover, and the panel with it.
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY(manager->isVisible());
        const QPoint elsewhere = popover->screen()->geometry().bottomRight() - QPoint(5, 5);
        QVERIFY(!panel->geometry().contains(elsewhere) && !popover->geometry().contains(elsewhere));
        QTest::mouseClick(popover->windowHandle(), Qt::LeftButton, {}, popover->mapFromGlobal(elsewhere));
        QTRY_VERIFY(!popover->isVisible());
        QTRY_VERIFY(!manager->isVisible());
    }
};

QUORVEL_TEST_MAIN(UsagePanelInPopoverTest)

} // namespace usage_panel_in_popover_test

#include "test_usage_panel_in_popover.moc"
