// Label colours, the wrapping badge layout, and badge painting.
#include "support/TestMain.h"
#include "views/common/Badge.h"
#include "views/common/FlowLayout.h"
#include "views/common/LabelColor.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace badges_and_flow_test {

using namespace quorvel;

using Sizes = QList<QSize>;
using Points = QList<QPoint>;

class BadgesAndFlowTest : public QObject {
    Q_OBJECT
private slots:
    void colour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "" = the secondary colour
        QTest::newRow("six digits") << "0e8a16"
                                    << "#0e8a16";
        QTest::newRow("upper case") << "D93F0B"
                                    << "#d93f0b";
        QTest::newRow("plus sign") << "+0e8a1"
                                   << "#00e8a1";
        QTest::newRow("hash") << "#0e8a16"
                              << "";
        QTest::newRow("five") << "0e8a1"
                              << "";
        QTest::newRow("blank inside") << "0e 8a1"
                                      << "";
        QTest::newRow("leading blank") << " e8a16"
                                       << "";
        QTest::newRow("0x prefix") << "0x8a16"
                                   << "";
        QTest::newRow("minus") << "-e8a16"
                               << "";
        QTest::newRow("not hex") << "zzzzzz"
                                 << "";
        QTest::newRow("plus only") << "++++++"
                                   << "";
    }

    void colour() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QColor got = labelColorFromHex(text);
        if (expected.isEmpty())
            QCOMPARE(got, palette::color(ColorName::secondary));
        else
            QCOMPARE(got.name(), expected);
        QCOMPARE(isLabelColorHex(text), !expected.isEmpty());
    }

    void readableText_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("background");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("pale cyan on white") << "#a2eeef"
                                            << "#ffffff" << false;
        QTest::newRow("yellow on white") << "#fbca04"
                                         << "#ffffff" << false;
        QTest::newRow("deep red on dark") << "#b60205"
                                          << "#1f1f22" << false;
        QTest::newRow("deep purple on dark") << "#5319e7"
                                             << "#1f1f22" << false;
        QTest::newRow("black on dark") << "#000000"
                                       << "#1f1f22" << false;
        QTest::newRow("green on white reads") << "#0e7a16"
                                              << "#ffffff" << true;
        QTest::newRow("pale cyan on dark reads") << "#a2eeef"
                                                 << "#1f1f22" << true;
    }

    void readableText() {
        QFETCH(QString, color);
        QFETCH(QString, background);
        QFETCH(bool, unchanged);
        const QColor original(color);
        const QColor got = readableTextColor(original, QColor(background));
        if (unchanged) {
            QCOMPARE(got.name(), original.name());
            return;
        }
        // Readable now, and still the label's own hue (grey stays grey).
        const auto lum = [](const QColor& c) {
            const auto ch = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double a = lum(got);
        const double b = lum(QColor(background));
        QVERIFY2((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5, qPrintable(got.name()));
        if (original.hslSaturation() > 0)
            QVERIFY2(std::abs(got.toHsl().hslHue() - original.toHsl().hslHue()) <= 3, qPrintable(got.name()));
    }

    void arrangement_data() {
        QTest::addColumn<int>("width"); // -1: open
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<Points>("positions");
        QTest::addColumn<QSize>("size");
        QTest::newRow("nothing") << 100 << Sizes{} << Points{} << QSize(0, 0);
        QTest::newRow("open width: one row")
            << -1 << Sizes{{10, 5}, {20, 8}, {30, 6}} << Points{{0, 0}, {14, 0}, {38, 0}} << QSize(68, 8);
        QTest::newRow("width 0: a row each")
            << 0 << Sizes{{10, 5}, {20, 8}} << Points{{0, 0}, {0, 9}} << QSize(20, 17);
        QTest::newRow("exact fit stays")
            << 34 << Sizes{{10, 5}, {20, 5}} << Points{{0, 0}, {14, 0}} << QSize(34, 5);
        QTest::newRow("one over wraps")
            << 33 << Sizes{{10, 5}, {20, 5}} << Points{{0, 0}, {0, 9}} << QSize(20, 14);
        QTest::newRow("too wide alone") << 10 << Sizes{{50, 5}} << Points{{0, 0}} << QSize(50, 5);
        QTest::newRow("rows as tall as their tallest")
            << 40 << Sizes{{10, 3}, {10, 9}, {30, 4}} << Points{{0, 0}, {14, 0}, {0, 13}} << QSize(30, 17);
    }

    void arrangement() {
        QFETCH(int, width);
        QFETCH(Sizes, sizes);
        QFETCH(Points, positions);
        QFETCH(QSize, size);
        const FlowArrangement got =
            arrangeFlowRows(width < 0 ? std::nullopt : std::optional<int>(width), sizes, 4);
        QCOMPARE(got.positions, positions);
        QCOMPARE(got.size, size);
    }

    void layoutPlacesWidgetsAtTheArrangementOffsetByItsOrigin() {
        QWidget host;
        auto* flow = new FlowLayout(nullptr, 4);
        auto* outer = new QVBoxLayout(&host);
        outer->setContentsMargins(7, 5, 0, 0);
        outer->addLayout(flow);
        QList<Badge*> badges;
        for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
            auto* b = new Badge(labelBadge({std::nullopt, name, "0e8a16"}));
            flow->addWidget(b);
            badges.append(b);
        }
        badges.at(1)->hide(); // a hidden child takes no place
        const int w = badges.at(0)->sizeHint().width() + 4 + badges.at(2)->sizeHint().width();
        host.resize(w + 7, 200);
        host.show();
        QCoreApplication::processEvents();
        QCOMPARE(badges.at(0)->pos(), QPoint(7, 5));
        QCOMPARE(badges.at(2)->pos(), QPoint(7 + badges.at(0)->width() + 4, 5));
        QCOMPARE(badges.at(3)->pos().x(), 7); // wrapped
        QVERIFY(badges.at(3)->pos().y() > 5);
        QCOMPARE(flow->heightForWidth(w), 2 * badges.at(0)->sizeHint().height() + 4);
    }

    // A badge longer than its row is cut short with "…" inside the row, and its whole name is its
    // tooltip, painted in a list row or as a widget in a form; a short one shows all and no tip.
    void longBadgesAreCutShortWithTheNameInATooltip() {
        const QString name =
            QStringLiteral("needs-design-review-before-the-next-release-") + QString(60, u'x');
        const QList<BadgeSpec> badges{labelBadge({std::nullopt, QStringLiteral("bug"), "d73a4a"}),
                                      milestoneBadge(name)};
        const int width = 160;
        QVERIFY(badgeSize(badges.at(1)).width() > width);
        const QString shown = badgeShownText(badges.at(1), width);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(shown.chopped(1)));
        QCOMPARE(badgeShownText(badges.at(0), width), QStringLiteral("bug"));

        // Painted in a row: nothing reaches past the row's width, the tooltip names it whole.
        QImage image(width + 40, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintBadgeFlow(painter, QPoint(0, 0), width, badges, Qt::white);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = width; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        const int second = badgeSize(badges.at(0)).height() + 4 + 3;
        QTextDocument tip;
        tip.setHtml(badgeToolTipAt(QPoint(0, 0), width, badges, QPoint(20, second)));
        QCOMPARE(tip.toPlainText().remove(QChar(0x200B)), name);
        QCOMPARE(badgeToolTipAt(QPoint(0, 0), width, badges, QPoint(5, 3)), QString());

        // As widgets in a narrow form.
        QWidget host;
        auto* flow = new FlowLayout(&host, 4);
        auto* shortBadge = new Badge(badges.at(0));
        auto* longBadge = new Badge(badges.at(1));
        flow->addWidget(shortBadge);
        flow->addWidget(longBadge);
        host.setFixedWidth(width);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(longBadge->geometry().right() < width);
        QVERIFY(!longBadge->toolTip().isEmpty());
        QVERIFY(shortBadge->toolTip().isEmpty());
    }

    // Tooltips wrap within the screen, a word of 300 letters too.
    void longToolTipsWrap() {
        const QString word(300, QLatin1Char('w'));
        QWidget anchor;
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(0, 0)), plainToolTip(word), &anchor);
        QLabel* tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    return static_cast<QLabel*>(w);
            return static_cast<QLabel*>(nullptr);
        }()));
        const QRect screen = anchor.screen()->geometry();
        QVERIFY2(tip->width() <= screen.width(), qPrintable(QString::number(tip->width())));
        QVERIFY(tip->height() > 2 * tip->fontMetrics().height());
        QToolTip::hideText();
        QCOMPARE(plainToolTip(QStringLiteral("short")), QStringLiteral("short"));
    }

    void labelBadgePaintsInItsColour() {
        const BadgeSpec spec = labelBadge({std::nullopt, "WWWWW", "d93f0b"});
        const QSize size = badgeSize(spec);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintBadge(painter, QRect(QPoint(), size), spec, Qt::white);
        }
        // Text pixels carry the label's hue (reddish), nothing is drawn in another hue.
        bool sawText = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() - c.blue() > 100)
                    sawText = true;
                QVERIFY(c.blue() <= c.red());
            }
        QVERIFY(sawText);
        // A milestone badge is wider than its text by the flag.
        QVERIFY(badgeSize(milestoneBadge("v1")).width() >
                badgeSize(labelBadge({std::nullopt, "v1", ""})).width());
    }
};

QUORVEL_TEST_MAIN(BadgesAndFlowTest)

} // namespace badges_and_flow_test

#include "test_badges_and_flow.moc"
