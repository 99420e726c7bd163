// The board opens centred on the screen; Setup and Settings centred over the board, or on the
// screen when no board is shown, and within the screen: some window managers would place them
// partly below its edge. Reopened (from the tray, after a restart), the board is where it was on
// that screen, maximised or not, kept in the app's state file; Setup stays over the board.
#include "app/QuorvelApp.h"
#include "support/TestMain.h"
#include "views/board/BoardWindow.h"
#include "views/scenes/ApplicationScenes.h"
#include "views/scenes/WindowGeometryStore.h"
#include "views/scenes/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace window_placement_test {

using namespace quorvel;

class WindowPlacementTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void centredWithin_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QPoint>("placed");
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("centred") << QSize(400, 200) << QRect(100, 100, 1000, 600) << QPoint(400, 300);
        QTest::newRow("over near the bottom right")
            << QSize(600, 500) << QRect(1200, 800, 400, 200) << QPoint(1000, 500);
        QTest::newRow("over partly off the top left")
            << QSize(600, 500) << QRect(-500, -300, 800, 400) << QPoint(0, 0);
        QTest::newRow("larger than the screen") << QSize(2000, 1200) << screen << QPoint(0, 0);
        QTest::newRow("the screen itself") << QSize(520, 440) << screen << QPoint(540, 280);
    }
    void centredWithin() {
        QFETCH(QSize, size);
        QFETCH(QRect, over);
        QFETCH(QPoint, placed);
        QCOMPARE(quorvel::centredWithin(size, over, QRect(0, 0, 1600, 1000)), placed);
    }

    void setupAndSettingsOpenOverTheBoardAndOnTheScreen() {
        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("placement.sqlite")));
        QVERIFY2(app, qPrintable(error));
        ApplicationScenes scenes(app.get());
        BoardWindow* board = scenes.boardWindow();
        QVERIFY(board && board->isVisible());
        const QRect available = board->screen()->availableGeometry();
        QVERIFY(available.contains(board->frameGeometry().topLeft()));
        board->setGeometry(QRect(available.topLeft() + QPoint(40, 30), QSize(700, 520)));

        QVERIFY(scenes.openWindow(QLatin1String(ApplicationScenes::kOnboardingId)));
        QWidget* setup = scenes.window(QLatin1String(ApplicationScenes::kOnboardingId));
        QVERIFY(setup && setup->isVisible());
        // Centred by its own size: its frame is not known before it is first shown.
        const QPoint offCentre = setup->frameGeometry().center() - board->frameGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1, %2 off centre").arg(offCentre.x()).arg(offCentre.y())));

        // No board: on the screen, and wholly within it where it fits.
        setup->close();
        board->close();
        QTRY_VERIFY(!scenes.boardWindow());
        QVERIFY(scenes.openWindow(QLatin1String(ApplicationScenes::kSettingsId)));
        QWidget* settings = scenes.window(QLatin1String(ApplicationScenes::kSettingsId));
        QVERIFY(settings && settings->isVisible());
        const QRect placed = settings->frameGeometry();
        const QString where = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                  .arg(placed.x())
                                  .arg(placed.y())
                                  .arg(placed.width())
                                  .arg(placed.height())
                                  .arg(available.width())
                                  .arg(available.height());
        QVERIFY2(std::abs(placed.center().x() - available.center().x()) <= 4, qPrintable(where));
        QVERIFY2(placed.top() >= available.top(), qPrintable(where));
        // Taller than the test screen: its title bar stays reachable at the top.
        QVERIFY2(placed.bottom() <= available.bottom() || placed.top() == available.top(), qPrintable(where));
    }

    void setupStaysOverTheBoardWhileTheBoardIsShown() {
        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("transient.sqlite")));
        QVERIFY2(app, qPrintable(error));
        ApplicationScenes scenes(app.get());
        BoardWindow* board = scenes.boardWindow();
        QVERIFY(board && board->isVisible());
        QVERIFY(scenes.openWindow(QLatin1String(ApplicationScenes::kOnboardingId)));
        QWidget* setup = scenes.window(QLatin1String(ApplicationScenes::kOnboardingId));
        QVERIFY(setup && setup->windowHandle());
        QCOMPARE(setup->windowHandle()->transientParent(), board->windowHandle());
        // Without a board it is a window of its own again (in the taskbar).
        board->close();
        QTRY_VERIFY(!scenes.boardWindow());
        QVERIFY(scenes.openWindow(QLatin1String(ApplicationScenes::kOnboardingId)));
        QCOMPARE(setup->windowHandle()->transientParent(), nullptr);
    }

    void theBoardReopensWhereItWas() {
        const QString stateFile = WindowGeometryStore::defaultPath();
        QVERIFY2(stateFile.startsWith(qEnvironmentVariable("XDG_STATE_HOME")), qPrintable(stateFile));
        QFile::remove(stateFile);
        QString error;
        auto app = QuorvelApp::create(&error, m_dir.filePath(QStringLiteral("geometry.sqlite")));
        QVERIFY2(app, qPrintable(error));
        auto scenes = std::make_unique<ApplicationScenes>(app.get());
        BoardWindow* board = scenes->boardWindow();
        QVERIFY(board && QTest::qWaitForWindowExposed(board));
        const QRect available = board->screen()->availableGeometry();
        const QRect chosen(available.topLeft() + QPoint(37, 23), QSize(640, 480));
        board->setGeometry(chosen);
        QTRY_COMPARE(board->geometry(), chosen);

        // Closed to the tray and opened again: the same place and size.
        board->close();
        QTRY_VERIFY(!scenes->boardWindow());
        QVERIFY(QFile::exists(stateFile));
        QVERIFY(scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId)));
        board = scenes->boardWindow();
        QVERIFY(board && QTest::qWaitForWindowExposed(board));
        QCOMPARE(board->geometry(), chosen);
        QVERIFY(!board->isMaximized());

        // Maximised, and the app quit and started again: maximised, with its place kept for later.
        board->showMaximized();
        QTRY_VERIFY(board->isMaximized());
        scenes.reset();
        scenes = std::make_unique<ApplicationScenes>(app.get());
        board = scenes->boardWindow();
        QVERIFY(board && QTest::qWaitForWindowExposed(board));
        QTRY_VERIFY(board->isMaximized());
        board->showNormal();
        QTRY_COMPARE(board->geometry(), chosen);
        scenes.reset();
    }

    // A place recorded on a larger screen (or before a panel took room) comes back within the
    // screen's available area; a place recorded on another screen is not used on this one.
    void aKeptPlaceStaysWithinTheScreen() {
        QTemporaryDir dir;
        WindowGeometryStore store(dir.filePath(QStringLiteral("windows.json")));
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        QWidget big;
        big.setGeometry(QRect(available.topLeft() + QPoint(300, 200), available.size() + QSize(400, 300)));
        QVERIFY(
            store.record(QStringLiteral("w"), WindowGeometryStore::screenKey(screen), big.saveGeometry()));
        QWidget restored;
        QVERIFY(store.restore(&restored, QStringLiteral("w")));
        QVERIFY2(available.contains(restored.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(restored.x())
                                                                         .arg(restored.y())
                                                                         .arg(restored.width())
                                                                         .arg(restored.height())));

        WindowGeometryStore elsewhere(dir.filePath(QStringLiteral("other.json")));
        QVERIFY(
            elsewhere.record(QStringLiteral("w"), QStringLiteral("HDMI-9 7680x4320"), big.saveGeometry()));
        QWidget untouched;
        QVERIFY(!elsewhere.restore(&untouched, QStringLiteral("w")));
    }
};

QUORVEL_TEST_MAIN(WindowPlacementTest)

} // namespace window_placement_test

#include "test_window_placement.moc"
