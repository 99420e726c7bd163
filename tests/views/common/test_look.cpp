// The shared look: every symbol name resolves to an icon offscreen, the one text matcher, and the
// pulsing dot.
#include "support/TestMain.h"
#include "views/common/Motion.h"
#include "views/common/Palette.h"
#include "views/common/PulsingDot.h"
#include "views/common/Symbols.h"
#include "views/common/TextMatch.h"

#include <QApplication>
#include <QtTest>

namespace look_test {

using namespace quorvel;

class LookTest : public QObject {
    Q_OBJECT
private slots:
    // The dot pulses while shown, also when it was hidden and shown again before the event loop
    // turned (a card's live state redrawn twice in a row); hidden, it stops.
    void thePulsingDotPulsesAgainAfterAQuickHide() {
        motion::setReducedForTesting(false);
        QWidget window;
        auto* dot = new PulsingDot(Qt::blue, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(dot->phase() > 0);
        dot->hide();
        QVERIFY(!dot->isAnimating());
        QCOMPARE(dot->phase(), 0.0);
        dot->show();
        QTest::qWait(50);
        QVERIFY(dot->isAnimating());
        QTRY_VERIFY(dot->phase() > 0);
        dot->hide();
        QTest::qWait(50);
        QVERIFY(!dot->isAnimating());
        motion::setReducedForTesting(std::nullopt);
    }

    void everySymbolResolves() {
        const QStringList names = symbols::knownNames();
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            const QIcon icon = symbols::icon(name);
            QVERIFY2(!icon.isNull() && !icon.pixmap(16, 16).isNull(), qPrintable(name));
        }
        QVERIFY(symbols::icon(QStringLiteral("no.such.symbol")).isNull());
    }

    // Symbols whose theme stand-ins read as something else are drawn by us: pin their shapes by
    // where a 48-pixel picture, tinted as the views tint it, is painted and where it is clear
    // (points in 0…1 of the side).
    void symbolShapes_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QList<QPointF>>("painted");
        QTest::addColumn<QList<QPointF>>("clear");
        // An outline ring, hollow in the middle (not a dot).
        QTest::newRow("circle") << "circle" << QList<QPointF>{{0.5, 0.12}, {0.12, 0.5}, {0.88, 0.5}}
                                << QList<QPointF>{{0.5, 0.5}, {0.35, 0.35}, {0.65, 0.65}};
        // A ring with a dot in its middle (not a lone dot).
        QTest::newRow("smallcircle.filled.circle")
            << "smallcircle.filled.circle" << QList<QPointF>{{0.5, 0.12}, {0.12, 0.5}, {0.5, 0.5}}
            << QList<QPointF>{{0.5, 0.3}, {0.3, 0.5}, {0.7, 0.5}};
        // A ring with an x in it.
        QTest::newRow("xmark.circle")
            << "xmark.circle" << QList<QPointF>{{0.5, 0.12}, {0.5, 0.5}, {0.4, 0.4}, {0.6, 0.4}, {0.4, 0.6}}
            << QList<QPointF>{{0.5, 0.3}, {0.3, 0.5}};
        // A disc with the x cut out of it (not a backspace key).
        QTest::newRow("xmark.circle.fill")
            << "xmark.circle.fill" << QList<QPointF>{{0.5, 0.2}, {0.2, 0.5}, {0.8, 0.5}, {0.5, 0.8}}
            << QList<QPointF>{{0.5, 0.5}, {0.4, 0.4}, {0.6, 0.6}, {0.6, 0.4}, {0.02, 0.02}};
        // A ring with a check in it, and a disc with the check cut out (not a bare check).
        QTest::newRow("checkmark.circle")
            << "checkmark.circle" << QList<QPointF>{{0.5, 0.12}, {0.12, 0.5}, {0.56, 0.5}, {0.44, 0.63}}
            << QList<QPointF>{{0.5, 0.3}, {0.3, 0.65}, {0.65, 0.7}};
        QTest::newRow("checkmark.circle.fill")
            << "checkmark.circle.fill" << QList<QPointF>{{0.5, 0.2}, {0.2, 0.5}, {0.5, 0.85}, {0.3, 0.35}}
            << QList<QPointF>{{0.57, 0.5}, {0.44, 0.64}, {0.02, 0.02}};
        // An arrow pointing up and to the right (not a folder).
        QTest::newRow("arrow.up.right")
            << "arrow.up.right"
            << QList<QPointF>{{0.5, 0.5}, {0.3, 0.7}, {0.75, 0.25}, {0.5, 0.25}, {0.75, 0.5}}
            << QList<QPointF>{{0.25, 0.25}, {0.75, 0.75}, {0.5, 0.85}};
        // A calendar (its rings on top, its grid) with a plus cut out of a badge at the bottom
        // right (not a clock face).
        QTest::newRow("calendar.badge.plus")
            << "calendar.badge.plus" << QList<QPointF>{{0.27, 0.09}, {0.64, 0.09}, {0.27, 0.5}, {0.86, 0.86}}
            << QList<QPointF>{{0.73, 0.73}, {0.27, 0.62}, {0.45, 0.09}};
        // The same calendar with an exclamation mark cut out of its badge.
        QTest::newRow("calendar.badge.exclamationmark")
            << "calendar.badge.exclamationmark" << QList<QPointF>{{0.27, 0.09}, {0.27, 0.5}, {0.86, 0.86}}
            << QList<QPointF>{{0.73, 0.66}, {0.27, 0.62}};
        // A cog: teeth round a disc with a hole (not sliders).
        QTest::newRow("gear") << "gear" << QList<QPointF>{{0.91, 0.5}, {0.5, 0.09}, {0.73, 0.5}, {0.27, 0.5}}
                              << QList<QPointF>{{0.5, 0.5}, {0.866, 0.652}, {0.348, 0.134}};
        // A ring with an exclamation mark (not a filled square).
        QTest::newRow("exclamationmark.circle")
            << "exclamationmark.circle" << QList<QPointF>{{0.5, 0.12}, {0.5, 0.42}, {0.5, 0.69}}
            << QList<QPointF>{{0.3, 0.5}, {0.7, 0.5}, {0.02, 0.02}};
        // A hammer: head at the top right, handle down to the bottom left (not a gear).
        QTest::newRow("hammer.fill") << "hammer.fill"
                                     << QList<QPointF>{{0.75, 0.31}, {0.35, 0.67}, {0.17, 0.83}}
                                     << QList<QPointF>{{0.2, 0.2}, {0.8, 0.8}, {0.9, 0.5}};
    }

    void symbolShapes() {
        QFETCH(QString, symbol);
        QFETCH(QList<QPointF>, painted);
        QFETCH(QList<QPointF>, clear);
        constexpr int kSide = 48;
        const QImage image = symbols::tintedPixmap(symbol, QSize(kSide, kSide), Qt::black, 1)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(kSide, kSide));
        // The strongest (or faintest) alpha within a pixel of the point, so that smoothed edges
        // do not decide.
        const auto alphaNear = [&image](const QPointF& at, bool strongest) {
            int found = strongest ? 0 : 255;
            const QPoint centre(qRound(at.x() * (kSide - 1)), qRound(at.y() * (kSide - 1)));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p = centre + QPoint(dx, dy);
                    if (!image.rect().contains(p))
                        continue;
                    const int alpha = qAlpha(image.pixel(p));
                    found = strongest ? std::max(found, alpha) : std::min(found, alpha);
                }
            return found;
        };
        for (const QPointF& at : painted)
            QVERIFY2(alphaNear(at, true) > 160,
                     qPrintable(QStringLiteral("painted at %1,%2").arg(at.x()).arg(at.y())));
        for (const QPointF& at : clear)
            QVERIFY2(alphaNear(at, false) < 40,
                     qPrintable(QStringLiteral("clear at %1,%2").arg(at.x()).arg(at.y())));
    }

    void textMatching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query") << "anything"
                                     << "" << true;
        QTest::newRow("blank query") << "anything"
                                     << "   " << true;
        QTest::newRow("case") << "Fix Login"
                              << "fix login" << true;
        QTest::newRow("trimmed query") << "Fix login"
                                       << "  login " << true;
        QTest::newRow("accent in text") << "Ångström units"
                                        << "angstrom" << true;
        QTest::newRow("accent in query") << "cafe menu"
                                         << "CAFÉ" << true;
        QTest::newRow("composed vs decomposed") << QString::fromUtf8("Cafe\xcc\x81") << "café" << true;
        QTest::newRow("absent") << "Fix login"
                                << "logout" << false;
        QTest::newRow("inner spaces kept") << "fixlogin"
                                           << "fix login" << false;
    }
    void textMatching() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(matchesQuery(text, query), matches);
    }

    void darkPalettesGetLighterAccents() {
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QVERIFY(!palette::isDark(light));
        QVERIFY(palette::isDark(dark));
        QVERIFY(palette::color(ColorName::green, dark).lightness() >
                palette::color(ColorName::green, light).lightness());
        QVERIFY(palette::color(ColorName::secondary, light).alphaF() < 1.0);
    }
};

QUORVEL_TEST_MAIN(LookTest)

} // namespace look_test

#include "test_look.moc"
