// The tray popover on native Wayland: the app runs on a headless Weston (the compositor places
// and activates its windows) with a tray host on a private bus, as a desktop panel would be. The
// tray's activation shows the popover, another window taking the activation hides it, and the
// usage panel opened from it shows beside it and goes with it.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelApp.h"
#include "support/AgentHomeBuilder.h"
#include "support/GitHubTestServer.h"
#include "support/HeadlessWeston.h"
#include "support/PrivateSessionBus.h"
#include "support/StatusNotifierHost.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/HomeDirectory.h"
#include "system/Preferences.h"
#include "usage/UsageService.h"
#include "usage/UsageTestSupport.h"
#include "views/popover/MenuBarPopover.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsageStatusStrip.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace wayland_popover_test {

using namespace quorvel;
using namespace quorvel::test;

// Generous: the compositor and the bus answer between other tests' work.
constexpr int kWaitMs = 20000;

QString seatModule(const char* argv0) {
    const QString bin = qEnvironmentVariable("QUORVEL_BIN_DIR");
    const QString folder = bin.isEmpty() ? QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() : bin;
    return folder + QStringLiteral("/weston-test-seat.so");
}

class WaylandPopoverTest : public QObject {
    Q_OBJECT

    const HeadlessWeston* m_compositor;
    // The tray host owns a well-known name: a bus of this program's own.
    PrivateSessionBus m_bus;
    std::unique_ptr<StatusNotifierHost> m_host;
    QTemporaryDir m_dir;

public:
    explicit WaylandPopoverTest(const HeadlessWeston* compositor)
        : m_compositor(compositor) {}

private slots:
    void initTestCase() {
        if (HeadlessWeston::program().isEmpty())
            QSKIP("weston is not installed (Debian package weston): the popover is not tried on Wayland");
        QVERIFY2(m_compositor->isRunning(), qPrintable(m_compositor->failure()));
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("wayland"),
                 "Qt did not start on the Wayland display (Debian package qt6-wayland)");
        QVERIFY(m_bus.isRunning());
        m_host = std::make_unique<StatusNotifierHost>();
        QVERIFY(m_host->isRunning());
    }

    void trayActivationShowsThePopoverUntilAnotherWindowIsActivated() {
        // A session to list, usage figures for the strip, setup done (no setup window).
        TempHome tempHome;
        writeCredentials(tempHome, QStringLiteral("tok-wayland"));
        AgentHomeBuilder home(homeDirectory());
        home.addPrompt(QStringLiteral("wayland-1"), m_dir.path(), QStringLiteral("Look at the tray"),
                       QDateTime::currentDateTimeUtc().addSecs(-30));
        GitHubTestServer usageApi;
        const QString reset = QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString(Qt::ISODate);
        usageApi.overrideReply("GET", kUsagePath, usageBody(42, 81, reset, reset));
        qputenv("QUORVEL_USAGE_API_URL", usageApi.url().toString().toUtf8());
        {
            Preferences preferences;
            preferences.setValue(QStringLiteral("hasCompletedOnboarding"), true);
            preferences.setValue(QLatin1String(kShowUsageKey), true);
        }

        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("wayland.sqlite")));
        QVERIFY2(app, qPrintable(error));
        ApplicationScenes scenes(app.get());
        QVERIFY(scenes.boardWindow());
        scenes.boardWindow()->close();
        QTRY_VERIFY(!scenes.boardWindow());

        // The tray icon is an item of the desktop's tray.
        QTRY_VERIFY_WITH_TIMEOUT(!m_host->items().isEmpty(), kWaitMs);
        const QString item = m_host->items().first();

        QVERIFY(!scenes.popover());
        QVERIFY(m_host->activate(item));
        QTRY_VERIFY_WITH_TIMEOUT(scenes.popover() && scenes.popover()->isVisible(), kWaitMs);
        MenuBarPopover* popover = scenes.popover();
        QCOMPARE(popover->windowKind(), MenuBarPopover::WindowKind::tool);
        // Mapped and given the activation by the compositor.
        QTRY_VERIFY_WITH_TIMEOUT(popover->windowHandle() && popover->windowHandle()->isExposed(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(popover->isActiveWindow(), kWaitMs);

        // The usage panel opens from the strip beside the popover, and closes from it.
        auto* strip = popover->findChild<UsageStatusStrip*>();
        QVERIFY(strip);
        QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible() && strip->hostWindow() == popover, kWaitMs);
        UsageDetailPanelManager* usage = UsageDetailPanelManager::shared();
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(usage->isVisible() && usage->panel()->windowHandle() &&
                                     usage->panel()->windowHandle()->isExposed(),
                                 kWaitMs);
        QCOMPARE(usage->panel()->windowHandle()->transientParent(), popover->windowHandle());
        QVERIFY(popover->isVisible());
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY(!usage->isVisible());
        QVERIFY(!usage->panel()->isVisible());
        QVERIFY(popover->isVisible());

        // Open again; another window taking the activation hides the popover, and the panel with it.
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(usage->isVisible() && usage->panel()->windowHandle()->isExposed(), kWaitMs);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another window"));
        other.resize(400, 300);
        other.show();
        QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!popover->isVisible(), kWaitMs);
        QVERIFY(!usage->isVisible());
        QVERIFY(!usage->panel()->isVisible());

        // The tray opens it again over the other window (after the guard against the closing click).
        QTest::qWait(MenuBarPopover::kReopenGuardMs + 50);
        QVERIFY(m_host->activate(item));
        QTRY_VERIFY_WITH_TIMEOUT(popover->isVisible() && popover->isActiveWindow(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!other.isActiveWindow(), kWaitMs);
        popover->hide();
    }

    void cleanupTestCase() { m_host.reset(); }
};

int waylandPopoverMain(int argc, char** argv) {
    // Before the application: Qt picks its platform when the application is made.
    std::unique_ptr<HeadlessWeston> compositor;
    if (!HeadlessWeston::program().isEmpty()) {
        compositor = std::make_unique<HeadlessWeston>(seatModule(argv[0]));
        if (compositor->isRunning())
            compositor->makeDefaultDisplay();
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        WaylandPopoverTest test(compositor.get());
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    compositor.reset(); // the compositor outlives its last client
    return result;
}

QUORVEL_TEST_ENTRY(waylandPopoverMain)

} // namespace wayland_popover_test

#include "test_wayland_popover.moc"
