// The toast overlay (banner, pass-through, replacement) and the diff figures line.
#include "support/TestMain.h"
#include "views/common/DiffStatsLine.h"
#include "views/common/Toast.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace toast_and_diff_stats_test {

using namespace quorvel;

class ToastAndDiffStatsTest : public QObject {
    Q_OBJECT
private slots:
    void fileCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << "0 files";
        QTest::newRow("one") << 1 << "1 file";
        QTest::newRow("many") << 12 << "12 files";
        QTest::newRow("thousands") << 5000 << "5000 files";
    }
    void fileCount() {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(fileCountText(count), expected);
    }

    void diffStatsLineShowsItsFigures() {
        DiffStatsLine line(12, 3, 1);
        QCOMPARE(line.text(), QStringLiteral("+12 -3 1 file"));
        QCOMPARE(line.accessibleName(), QStringLiteral("+12 -3 1 file"));
        QStringList shown;
        for (QLabel* label : line.findChildren<QLabel*>())
            shown << label->text();
        QCOMPARE(shown, (QStringList{"+12", "-3", "1 file"}));
        line.setStats(0, 40, 7);
        QCOMPARE(line.text(), QStringLiteral("+0 -40 7 files"));
        // Additions read green and deletions red, whatever the theme.
        const QList<QLabel*> labels = line.findChildren<QLabel*>();
        QVERIFY(labels[0]->palette().color(QPalette::WindowText).green() >
                labels[0]->palette().color(QPalette::WindowText).red());
        QVERIFY(labels[1]->palette().color(QPalette::WindowText).red() >
                labels[1]->palette().color(QPalette::WindowText).green());
    }

    void bannerLabelFollowsTheStyle() {
        ToastOverlay overlay;
        overlay.resize(600, 300);
        overlay.setToast(GitToast(QStringLiteral("Pushed"), GitToast::Style::success));
        QVERIFY(overlay.banner());
        QCOMPARE(overlay.banner()->accessibleName(), QStringLiteral("Success: Pushed"));
        overlay.setToast(GitToast(QStringLiteral("It broke"), GitToast::Style::failure));
        QCOMPARE(overlay.banner()->accessibleName(), QStringLiteral("Error: It broke"));
        overlay.setToast(std::nullopt);
        QVERIFY(!overlay.banner());
    }

    // With or without a banner, a click over the overlay reaches the button beneath, also where
    // the banner is drawn.
    void clicksPassThrough() {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        auto* button = new QPushButton(QStringLiteral("Beneath"), &window);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(button, 0, 0);
        auto* overlay = new ToastOverlay(&window);
        grid->addWidget(overlay, 0, 0);
        overlay->raise();
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(button, &QPushButton::clicked);

        const QPoint top(250, 20);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, top);
        QCOMPARE(clicks.count(), 1);

        overlay->setToast(GitToast(QStringLiteral("Fetched"), GitToast::Style::success));
        QTRY_VERIFY(overlay->banner() && overlay->banner()->geometry().contains(top));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, top);
        QCOMPARE(clicks.count(), 2);
        // The banner cannot be dismissed by hand.
        QCOMPARE(overlay->banner()->toast().message, QStringLiteral("Fetched"));
    }

    void bannerSitsAtTheTopCentre() {
        ToastOverlay overlay;
        overlay.resize(800, 400);
        overlay.setToast(GitToast(QStringLiteral("Pulled"), GitToast::Style::success));
        ToastBanner* banner = overlay.banner();
        QTRY_COMPARE(banner->pos().y() + 6, 8); // its capsule starts 8 points down
        QVERIFY(std::abs(banner->geometry().center().x() - overlay.rect().center().x()) <= 1);
        QCOMPARE(banner->shownText(), QStringLiteral("Pulled"));
    }

    // Shown before its window has its size (a toast at start-up): centred once the size comes.
    void bannerFollowsAResizeDuringItsEntrance() {
        ToastOverlay overlay;
        overlay.resize(100, 50);
        overlay.show();
        overlay.setToast(GitToast(QStringLiteral("Pushed"), GitToast::Style::success));
        overlay.resize(900, 400);
        QTest::qWait(400); // past the entrance
        QVERIFY(std::abs(overlay.banner()->geometry().center().x() - overlay.rect().center().x()) <= 1);
    }

    void longMessageIsOneShortenedLine() {
        ToastOverlay overlay;
        overlay.resize(300, 200);
        overlay.show();
        const QString message = QStringLiteral("error: failed to push some refs to origin\nhint: ") +
                                QString(200, QLatin1Char('x'));
        overlay.setToast(GitToast(message, GitToast::Style::failure));
        ToastBanner* banner = overlay.banner();
        QVERIFY(banner->width() <= overlay.width());
        const QString shown = banner->shownText();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(!shown.contains(QLatin1Char('\n')));
        QVERIFY(shown.startsWith(QStringLiteral("error: failed")));
        // A wider window shows more of it.
        overlay.resize(900, 200);
        QVERIFY(banner->shownText().size() > shown.size());
    }

    // The same message twice is a new banner: the old one fades out beside the new one.
    void sameMessageAgainReplacesTheBanner() {
        ToastOverlay overlay;
        overlay.resize(600, 300);
        overlay.setToast(GitToast(QStringLiteral("Copied"), GitToast::Style::success));
        QPointer<ToastBanner> first = overlay.banner();
        overlay.setToast(GitToast(QStringLiteral("Copied"), GitToast::Style::success));
        QVERIFY(overlay.banner() != first);
        QVERIFY(first); // still fading out
        QTRY_VERIFY(!first);
        QCOMPARE(overlay.findChildren<ToastBanner*>().size(), 1);
    }
};

QUORVEL_TEST_MAIN(ToastAndDiffStatsTest)

} // namespace toast_and_diff_stats_test

#include "test_toast_and_diff_stats.moc"
