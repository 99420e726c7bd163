// The usage strip and detail panel: the figures' levels and texts, the panel's placement, and the
// strip and panel driven as the user does, over a usage service fed by the loopback API stand-in.
#include "support/TestMain.h"
#include "usage/UsageFigures.h"
#include "usage/UsageService.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsagePanelPlacement.h"
#include "views/usage/UsageStatusStrip.h"
#include "views/usage/UsageTexts.h"

#include "support/GitHubTestServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TempHome.h"
#include "system/Preferences.h"
#include "usage/UsageTestSupport.h"
#include "views/common/Palette.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace usage_views_test {

using namespace quorvel;
using namespace quorvel::test;

class UsageViewsTest : public QObject {
    Q_OBJECT

    // A usage service whose figures came from the stand-in API.
    struct Setup {
        TempHome home;
        GitHubTestServer server;
        std::unique_ptr<Preferences> preferences;
        std::unique_ptr<UsageService> service;

        explicit Setup(double session = 42, double weekly = 81, bool show = true) {
            writeCredentials(home, "tok-views");
            preferences = std::make_unique<Preferences>(home.filePath("config/prefs.json"));
            preferences->setValue(kShowUsageKey, show);
            preferences->setValue(kUsageDisplayStyleKey, "hairline");
            UsageService::Options options;
            options.apiBase = server.url();
            service = std::make_unique<UsageService>(preferences.get(), options);
            const QString reset =
                QDateTime::currentDateTimeUtc().addSecs(3 * 3600 + 12 * 60 + 30).toString(Qt::ISODate);
            server.overrideReply("GET", kUsagePath, usageBody(session, weekly, reset, reset));
        }
        bool fetch() {
            service->fetchUsage();
            return waitUntil([&] { return service->usageData().has_value() && !service->isLoading(); });
        }
    };

    PrivateSessionBus m_bus;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { UsageDetailPanelManager::shared()->hidePanel(); }

    void levelsAndPercentages_data() {
        QTest::addColumn<double>("weekly");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("level");
        QTest::newRow("0.4999") << 0.4999 << "49%" << int(UsageLevel::safe);
        QTest::newRow("0.5") << 0.5 << "50%" << int(UsageLevel::moderate);
        QTest::newRow("0.7999") << 0.7999 << "79%" << int(UsageLevel::moderate);
        QTest::newRow("0.8") << 0.8 << "80%" << int(UsageLevel::critical);
        QTest::newRow("1.0") << 1.0 << "100%" << int(UsageLevel::critical);
        QTest::newRow("0.006") << 0.006 << "0%" << int(UsageLevel::safe);
        QTest::newRow("above the limit") << 1.2 << "120%" << int(UsageLevel::critical);
        QTest::newRow("far above, truncated") << 1.709 << "170%" << int(UsageLevel::critical);
        QTest::newRow("negative") << -0.2 << "0%" << int(UsageLevel::safe);
        QTest::newRow("nan") << std::nan("") << "0%" << int(UsageLevel::safe);
    }
    void levelsAndPercentages() {
        QFETCH(double, weekly);
        QFETCH(QString, shown);
        QFETCH(int, level);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        UsageData data{0.95, now.addSecs(-1), weekly, now.addDays(2), now};
        QCOMPARE(usagePercentText(weeklyPercentage(data)), shown);
        QCOMPARE(int(weeklyLevel(data)), level);
        // The session window reset a second ago: 0 and safe, whatever it said.
        QCOMPARE(usagePercentText(sessionPercentage(data, now)), QString("0%"));
        QCOMPARE(sessionLevel(data, now), UsageLevel::safe);
        QCOMPARE(usageLevelColor(UsageLevel(level), QPalette()),
                 palette::color(level == 0   ? ColorName::green
                                : level == 1 ? ColorName::orange
                                             : ColorName::red));
    }

    // Use above the limit shows its number in the panel while the gauge stops at full.
    void panelRowAboveTheLimit() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const UsageData data{0.5, now.addSecs(3600), 1.2, now.addDays(2), now};
        UsageDetailCardRow row(QStringLiteral("Weekly (7d)"), QStringLiteral("Rolling 7-day window"));
        row.setFigures(weeklyPercentage(data), weeklyLevel(data), data.weeklyResetDate, now);
        QCOMPARE(row.percentText(), QString("120%"));
        QCOMPARE(row.gaugeValue(), 100.0);
    }

    void percentGrouping() {
        QCOMPARE(usagePercentText(1234.9, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QString("1,234%"));
        QCOMPARE(usagePercentText(79.99, QLocale(QLocale::German, QLocale::Germany)), QString("79%"));
    }

    void countdown_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("passed") << qint64(-30) << "now";
        QTest::newRow("zero") << qint64(0) << "now";
        QTest::newRow("59 s") << qint64(59) << "0m";
        QTest::newRow("1 h") << qint64(3600) << "1h 0m";
        QTest::newRow("3 h 12 m") << qint64(3 * 3600 + 12 * 60) << "3h 12m";
        QTest::newRow("23 h 59 m") << qint64(23 * 3600 + 59 * 60) << "23h 59m";
        QTest::newRow("24 h") << qint64(86400) << "1d 0h";
        QTest::newRow("26 h") << qint64(26 * 3600) << "1d 2h";
        QTest::newRow("50 h") << qint64(50 * 3600 + 59 * 60) << "2d 2h";
    }
    void countdown() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        QCOMPARE(usageCountdownText(now.addSecs(seconds), now), text);
    }

    void resetTime() {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC); // 10:00 in Berlin
        QCOMPARE(usageResetTimeText(now.addSecs(4 * 3600), now, us, berlin), QString("Today 2:00 PM"));
        // 23:30 UTC is already tomorrow in Berlin.
        QCOMPARE(usageResetTimeText(QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC), now, us, berlin),
                 QString("Mar 3, 12:30 AM"));
        QCOMPARE(usageResetTimeText(now.addDays(4), now, us, berlin), QString("Mar 6, 10:00 AM"));
    }

    void placement_data() {
        QTest::addColumn<bool>("anchored");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("screenCount");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("level");
        // Screens: the primary 0..1919 (available from y 32), a second one to its right.
        QTest::newRow("room on the right")
            << true << QRect(1000, 40, 360, 500) << 2 << QPoint(1368, 40) << 102;
        QTest::newRow("exactly enough room")
            << true << QRect(1000, 40, 632, 500) << 2 << QPoint(1640, 40) << 102;
        QTest::newRow("flipped left") << true << QRect(1300, 40, 360, 500) << 2 << QPoint(1012, 40) << 102;
        QTest::newRow("second screen decides")
            << true << QRect(2200, 60, 360, 500) << 2 << QPoint(2568, 60) << 102;
        QTest::newRow("second screen edge")
            << true << QRect(3300, 60, 360, 500) << 2 << QPoint(3012, 60) << 102;
        QTest::newRow("off every screen: primary decides")
            << true << QRect(5000, 60, 100, 100) << 2 << QPoint(4712, 60) << 102;
        QTest::newRow("no screen at all: no flip")
            << true << QRect(1900, 0, 100, 100) << 0 << QPoint(2008, 0) << 102;
        QTest::newRow("no anchor: centred")
            << false << QRect() << 2 << QPoint(960 - 140, 32 + 524 - 100) << -1;
        QTest::newRow("no anchor, no screen") << false << QRect() << 0 << QPoint(0, 0) << -1;
    }
    void placement() {
        QFETCH(bool, anchored);
        QFETCH(QRect, anchor);
        QFETCH(int, screenCount);
        QFETCH(QPoint, origin);
        QFETCH(int, level);
        QList<UsageScreenArea> screens{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
                                       {QRect(1920, 0, 1680, 1050), QRect(1920, 0, 1680, 1050)}};
        screens = screens.mid(0, screenCount);
        const UsagePanelPlacement placed = placeUsagePanel(anchored ? std::optional(anchor) : std::nullopt,
                                                           101, screens, screenCount ? 0 : -1);
        QCOMPARE(placed.origin, origin);
        QCOMPARE(placed.level.value_or(-1), level);
    }

    void stripShowsOnlyWithFiguresInTheChosenStyle() {
        Setup s;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* stripWidget = new UsageStatusStrip(s.service.get());
        layout->addWidget(stripWidget);
        UsageStatusStrip& strip = *stripWidget;
        host.resize(300, 100);
        host.show();
        QVERIFY(strip.isHidden());              // no figures yet
        QVERIFY(s.server.requests().isEmpty()); // and it asked for none while absent
        QVERIFY(s.fetch());
        QVERIFY(strip.isVisible());
        QCOMPARE(strip.accessibleDescription(), QString("5h 42%, 7d 81%"));
        const int hairline = strip.sizeHint().height();
        s.service->setDisplayStyle(UsageDisplayStyle::hero);
        QVERIFY(strip.sizeHint().height() > hairline);
        const QImage hero = strip.grab().toImage();
        s.service->setDisplayStyle(UsageDisplayStyle::hairline);
        QVERIFY(strip.grab().toImage() != hero);
        // The weekly figure at 81 % is drawn in red somewhere in the strip.
        const QColor red = palette::color(ColorName::red, strip.palette());
        const QImage image = strip.grab().toImage();
        bool redFound = false;
        for (int y = 0; y < image.height() && !redFound; ++y)
            for (int x = 0; x < image.width() && !redFound; ++x)
                redFound = image.pixelColor(x, y).rgb() == red.rgb();
        QVERIFY(redFound);
        s.service->setShowUsage(false);
        QVERIFY(strip.isHidden());
    }

    void clickOpensAndClosesThePanel() {
        Setup s;
        QVERIFY(s.fetch());
        QWidget host;
        host.setWindowTitle("popover");
        host.setGeometry(100, 100, 360, 400);
        auto* strip = new UsageStatusStrip(s.service.get(), &host);
        strip->setGeometry(10, 10, 340, 60);
        UsageDetailPanelManager* manager = UsageDetailPanelManager::shared();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(manager->usageService(), s.service.get()); // configured when it came on screen
        QVERIFY(waitUntil([&] { return strip->hostWindow() == &host; }));

        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return manager->isVisible(); }));
        QWidget* panel = manager->panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->size(), QSize(280, 200));
        QCOMPARE(panel->pos(), QPoint(host.frameGeometry().right() + 1 + 8, host.frameGeometry().top()));
        QCOMPARE(manager->panelLevel(), 1); // one above a plain window

        auto* content = panel->findChild<UsageDetailPanelContent*>();
        QVERIFY(content);
        QCOMPARE(content->sessionRow()->percentText(), QString("42%"));
        QCOMPARE(content->weeklyRow()->percentText(), QString("81%"));
        QVERIFY(content->sessionRow()->resetText().startsWith("Resets in 3h 12m ("));
        QCOMPARE(content->signInText(), QString("Connected"));

        // Second click hides it; the Close button too, leaving the flag off; the same window returns.
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QVERIFY(!manager->isVisible());
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->isVisible(); }));
        QToolButton* close = nullptr;
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            if (button->accessibleName() == "Close")
                close = button;
        QVERIFY(close);
        close->click();
        QVERIFY(!panel->isVisible());
        QVERIFY(!manager->isVisible());
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return manager->isVisible(); }));
        QCOMPARE(manager->panel(), panel);
    }

    void withoutAHostWindowThePanelIsCentred() {
        Setup s;
        QVERIFY(s.fetch());
        UsageStatusStrip strip(s.service.get());
        QVERIFY(!strip.hostWindow());
        strip.activate();
        UsageDetailPanelManager* manager = UsageDetailPanelManager::shared();
        QVERIFY(waitUntil([&] { return manager->isVisible(); }));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(manager->panel()->pos(),
                 QPoint(area.x() + area.width() / 2 - 140, area.y() + area.height() / 2 - 100));
    }

    void panelContentFollowsTheService() {
        Setup s(95, 40);
        UsageDetailPanelContent content(s.service.get(), [] {});
        content.show();
        QVERIFY(content.sessionRow()->isHidden()); // no figures: header, divider and sign-in only
        QCOMPARE(content.signInText(), QString("Unknown"));
        QVERIFY(s.fetch());
        QVERIFY(content.sessionRow()->isVisible());
        QCOMPARE(content.sessionRow()->gaugeValue(), 95.0);
        s.service->setAuthStatus(AuthStatus::expired);
        QCOMPARE(content.signInText(), QString("Token expired"));
        s.service->setAuthStatus(AuthStatus::noCredentials);
        QCOMPARE(content.signInText(), QString("No credentials"));
    }
};

QUORVEL_TEST_MAIN(UsageViewsTest)

} // namespace usage_views_test

#include "test_usage_views.moc"
